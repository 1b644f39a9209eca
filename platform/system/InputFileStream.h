#pragma once

#include <ext/stdio_filebuf.h>

#include <filesystem>
#include <istream>
#include <memory>

namespace plat {

// A binary input stream over a file opened close-on-exec, where std::ifstream opens without it: a program started
// while the stream is open never inherits the file. Until a file is open the stream is in a failed state.
class InputFileStream : public std::istream {
public:
    InputFileStream();
    explicit InputFileStream(const std::filesystem::path& path);
    InputFileStream(const InputFileStream&) = delete;
    InputFileStream& operator=(const InputFileStream&) = delete;

    // Opens `path` in place of the file open before; false, with the stream failed, when it cannot be opened.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return m_buffer != nullptr; }

private:
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> m_buffer;
};

}  // namespace plat
