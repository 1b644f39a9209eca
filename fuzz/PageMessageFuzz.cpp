// What a page of the web view sends the program: the addresses it asks the program's scheme for and the messages of
// window.external's methods. An address names a resource only with its number in range; a message's arguments are
// always an array.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/webview/PageProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto address = plat::webview::ParseResourceUri(text)) {
        if (address->kind == plat::webview::ResourceAddress::Kind::kPng && address->number > 0xFFFF) {
            std::abort();
        }
    }
    if (const auto call = plat::webview::ParseExternalCall(text)) {
        if (!call->arguments.isArray()) {
            std::abort();
        }
    }
    return 0;
}
