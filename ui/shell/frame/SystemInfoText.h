#pragma once

#include <string>

#include "platform/system/SystemDescription.h"

namespace shell {

// What the system information of a problem report tells of the program and the machine.
struct SystemFacts {
    std::wstring titleName;
    std::wstring version;
    std::wstring network;
    bool radioGateway = false;
    std::string distribution;
    std::string kernel;
    // The environment's proxy as the browser's setting takes it, without the user's name and password; empty for
    // none.
    std::string environmentProxy;
    bool ownProxyEnabled = false;
    // The program's own proxy setting, "host:port".
    std::string ownProxyServer;
    bool memoryKnown = false;
    plat::MemoryStatus memory;
    std::wstring recordingDevice;
    std::wstring playbackDevice;
    bool voxAllowed = false;
    bool voxActive = false;
    bool tlsAllowed = false;
};

// The lines, each ended by "\r\n" but for the first's, which the second goes on.
std::wstring BuildSystemInfoText(const SystemFacts& facts);

// The host and the port of a proxy setting, apart, and nothing else of it: a user name and a password written
// before the host ("user:password@host:port") stay out of a text others read.
std::string ProxyHostAndPort(const std::string& server);

}  // namespace shell
