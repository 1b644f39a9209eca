#pragma once

#include <string>

namespace WIZARDS {

// What the user chose on the configuration wizard's first page: the network option with its name, or the
// on-premise option with its server, as the page's controls hold them.
struct SetupChoice {
    bool network = false;
    bool server = false;
    std::wstring networkName;
    std::wstring serverAddress;

    // Next is offered once the checked option's text has more than three characters.
    bool AllowsNext() const;
    // The download base for the checked option (the network's name with `domainSuffix`, else the server).
    std::string BaseAddress(const std::string& domainSuffix) const;
};

}  // namespace WIZARDS
