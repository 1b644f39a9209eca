/*
 * Opens files under an explicit creation mode, by way of open and fdopen, and turns wide names
 * into paths.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace plat {

std::FILE* OpenPrivateFile(const std::filesystem::path& path, const char* mode) {
    const std::string_view text(mode);
    const bool write = text.find_first_of("wa+") != std::string_view::npos;
    // `mode` must not be empty, as its first character is read below. "r+b" gives O_RDWR without
    // O_CREAT, so a missing file fails; "wb" gives O_WRONLY and creates or empties the file.
    int flags = O_CLOEXEC | (text.find('+') != std::string_view::npos ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    if (text.front() == 'w') {
        flags |= O_CREAT | O_TRUNC;
    } else if (text.front() == 'a') {
        flags |= O_CREAT | O_APPEND;
    }
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
    }
    return file;
}

std::filesystem::path WidePath(const std::wstring& name) {
    static_assert(sizeof(wchar_t) == sizeof(char32_t));
    return std::filesystem::path(std::u32string(name.begin(), name.end()));
}

}  // namespace plat
