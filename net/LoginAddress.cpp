/*
 * Gives login addresses the TLS port, judging by the first colon in the text;
 * NormaliseLoginAddress replaces two ports itself and leaves the other cases to WithLoginPort.
 */
#include "net/LoginAddress.h"

namespace {

constexpr std::string_view kLoginPort = ":443";

}  // namespace

std::string net::WithLoginPort(std::string_view address) {
    std::string result(address);
    if (!result.empty() && result.find(':') == std::string::npos) {
        result += kLoginPort;
    }
    return result;
}

std::string NormaliseLoginAddress(std::string_view address) {
    const auto colon = address.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view port = address.substr(colon + 1);
        // "host:8080" becomes "host:443"; "host:8443" falls through, and its colon keeps
        // WithLoginPort from appending anything.
        if (port == "80" || port == "8080") {
            return std::string(address.substr(0, colon)) + std::string(kLoginPort);
        }
    }
    return net::WithLoginPort(address);
}
