// What a router's UPnP device reports: the host of a description address never holds a separator and is a part
// of the address; a port is 0 or the decimal number the text spells, leading zeros aside; a dotted IPv4 address holds
// only digits and dots.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzProcess.h"
#include "net/UpnpTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string host = net::DescriptionHost(text);
    if (host.find_first_of(":/?#") != std::string::npos || text.find(host) == std::string::npos) {
        fuzz::Fail("a description host holding a separator or not taken from the address", text);
    }
    const std::uint16_t port = net::ParsePortText(text);
    if (port != 0 && std::to_string(port) != text.substr(std::min(text.find_first_not_of('0'), text.size()))) {
        fuzz::Fail("a port that is not the text's decimal number", text);
    }
    if (net::IsDottedIPv4(text) && text.find_first_not_of("0123456789.") != std::string::npos) {
        fuzz::Fail("a dotted address holding other characters", text);
    }
    return 0;
}
