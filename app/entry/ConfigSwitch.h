#pragma once

#include <string>

class SwitchList;

// The network or server that the switches name for the configuration download: "orvannetwork", else
// "orvanserver". Empty `value` when neither gives one.
struct ConfigSwitch {
    std::string value;
    bool isServer = false;

    // The download base as the installer builds it (InstallerBaseAddress) with the installation's network domain
    // suffix.
    std::string BaseAddress() const;
};

ConfigSwitch ReadConfigSwitch(const SwitchList& switches);
