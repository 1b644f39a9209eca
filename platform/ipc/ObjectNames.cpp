/*
 * Builds a file name from an object name by escaping each character other than an ASCII letter,
 * digit or "_".
 */
#include "platform/ipc/ObjectNames.h"

#include <cstdint>

namespace plat::detail {

std::string ObjectFileName(std::string_view prefix, std::wstring_view name) {
    static const char* kHex = "0123456789abcdef";
    std::string file(prefix);
    for (wchar_t c : name) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_') {
            file += static_cast<char>(c);
            continue;
        }
        file += '%';
        // Highest digit first and always eight of them, so "/" (0x2F) becomes "%0000002f".
        for (int shift = 28; shift >= 0; shift -= 4) {
            file += kHex[(static_cast<std::uint32_t>(c) >> shift) & 0xF];
        }
    }
    return file;
}

}  // namespace plat::detail
