#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// One legacy history file, open for reading only: the old files are imported, never changed, so nothing here can
// write, truncate or create them. Opened through the history folder's descriptor, refused (as every private file
// is) when another user may reach it. Its size is taken once at opening, and every read is checked against it.
// Used by one thread at a time.
class LegacyFile {
public:
    // False when the file is missing, refused or cannot be read.
    bool Open(int folder, const std::string& name);
    bool IsOpen() const { return m_file != nullptr; }
    std::uint64_t Size() const { return m_size; }
    // The `length` bytes at `offset` appended to `bytes`; false, with `bytes` as it was, when they do not all lie
    // within the file or the read fails.
    bool ReadAt(std::uint64_t offset, std::uint64_t length, std::string& bytes);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, Closer> m_file;
    std::uint64_t m_size = 0;
};

namespace history {

// The whole legacy file `name` of the open folder `folder` (-1 for none) into `text`; false when it cannot be
// read or is longer than `longest` bytes.
bool ReadWholeLegacyFile(int folder, const std::string& name, std::uint64_t longest, std::string& text);

}  // namespace history
