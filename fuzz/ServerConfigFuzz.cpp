// The server configuration as the program reads it: the file beside the program, the user's saved one, the
// machine value and a download all come from elsewhere. Any text gives a configuration whose values can be read;
// it has a load server only when it parses and names a network, and reading the same text again gives the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include <json/value.h>

#include "fuzz/support/FuzzProcess.h"
#include "net/CServers.h"
#include "platform/system/Json.h"

namespace {

auto Observed(const CServers& servers) {
    return std::tuple(servers.GetNetworkName(), servers.GetLoginAddress(), servers.GetWebHost(), servers.GetUpdateUrl(),
                      servers.GetLoginKey(), servers.GetNetworkDisplayName(), servers.GetNetworkDomainName(),
                      servers.GetSupernodes(), servers.GetProfilesAddress(), servers.GetDispatchAccountName(),
                      servers.HasLoadServer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Root();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // An empty text means "read the installed configuration", not an input.
    if (text.empty()) {
        return 0;
    }
    const CServers servers(fuzz::Log(), text);
    const auto observed = Observed(servers);
    if (servers.HasLoadServer()) {
        Json::Value value;
        if (!plat::ParseJson(text, value) || servers.GetNetworkName().empty()) {
            fuzz::Fail("a load server without a parsed network", text);
        }
    }
    if (Observed(CServers(fuzz::Log(), text)) != observed) {
        fuzz::Fail("the same text read twice differs", text);
    }
    return 0;
}
