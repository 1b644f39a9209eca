#include "ui/conversation/images/ImageFileName.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <algorithm>

#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"

namespace conversation {

std::filesystem::path DefaultImageFileName(const std::filesystem::path& folder, std::wstring sender,
                                           const plat::SYSTEMTIME& localTime, bool withSender) {
    std::wstring name = L"Orvan_";
    if (withSender) {
        // Another user chose the name: nothing in it may reach the file system as more than plain characters.
        SanitizeFileName(sender);
        std::erase_if(sender, [](wchar_t c) { return c < 32 || c == 127; });
        name += sender + L"_";
    }
    name += fmt::format(L"{:04}{:02}{:02}_{:02}{:02}{:02}", localTime.wYear, localTime.wMonth, localTime.wDay,
                        localTime.wHour, localTime.wMinute, localTime.wSecond);
    // Through UTF-8, the file system's encoding, whatever the process's locale would make of the characters.
    return folder / WideToUtf8(name);
}

}  // namespace conversation
