#include "platform/system/InputFileStream.h"

#include <fcntl.h>

namespace plat {

InputFileStream::InputFileStream() : std::istream(nullptr) {}

InputFileStream::InputFileStream(const std::filesystem::path& path) : InputFileStream() {
    Open(path);
}

bool InputFileStream::Open(const std::filesystem::path& path) {
    rdbuf(nullptr);
    m_buffer.reset();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The buffer owns the descriptor from here on and closes it with itself.
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    rdbuf(m_buffer.get());
    return true;
}

}  // namespace plat
