// What a proxy answers to CONNECT or to a tunnelled request: its status line and how its header and body add up,
// which must never point beyond the reply.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "net/ProxyRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const int status = net::ProxyReplyStatus(reply);
    const ProxyReplyLength length = net::MeasureProxyReply(reply);
    const bool headerFits = length.headerLength >= -1 && length.headerLength <= static_cast<long>(size);
    if (status < 0 || status > 999 || !headerFits || length.contentLength < -1) {
        std::fprintf(stderr, "status %d, header %ld, content %ld of a reply of %zu bytes\n", status,
                     length.headerLength, length.contentLength, size);
        std::abort();
    }
    return 0;
}
