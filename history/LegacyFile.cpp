/*
 * Opens a file below a folder descriptor and reads ranges of it, checked against the size taken at
 * opening.
 */
#include "history/LegacyFile.h"

#include <sys/stat.h>

#include "platform/system/Files.h"

bool LegacyFile::Open(int folder, const std::string& name) {
    m_file.reset(folder >= 0 ? plat::OpenPrivateFileAt(folder, name, "rb") : nullptr);
    m_size = 0;
    struct stat info {};
    // Only a regular file is kept, because its reported size bounds the later reads.
    if (!m_file || ::fstat(::fileno(m_file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_file.reset();
        return false;
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool LegacyFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::string& bytes) {
    // Subtracting avoids the overflow that offset + length could have: with size 100 and offset
    // 90, lengths up to 10 pass.
    if (!m_file || offset > m_size || length > m_size - offset) {
        return false;
    }
    // New bytes go after what the caller already holds, and a short read takes them off again.
    const std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(length));
    if (::fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data() + start, 1, static_cast<std::size_t>(length), m_file.get()) != length) {
        bytes.resize(start);
        return false;
    }
    return true;
}

bool history::ReadWholeLegacyFile(int folder, const std::string& name, std::uint64_t longest, std::string& text) {
    LegacyFile file;
    // The size limit is tested before ReadAt allocates anything.
    return file.Open(folder, name) && file.Size() <= longest && file.ReadAt(0, file.Size(), text);
}
