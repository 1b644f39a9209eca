/*
 * Reads and builds picture cache files, assembling numbers byte by byte so that the machine's byte
 * order does not matter. The reader walks the file by offset and compares each length with the
 * file size before using it. The builder returns the content as a string and leaves writing it to
 * the caller.
 */
#include "contacts/PictureFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace BUDDY_ {
namespace {

constexpr std::uint32_t kWrittenHeaderLength = 4;
constexpr std::uint64_t kNumberSize = 4;

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int file, std::uint64_t offset, void* out, std::size_t size) {
    auto* target = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        // pread may deliver fewer bytes than asked, so the loop goes on until all have come; 0
        // means the file ended early and fails like an error.
        const ssize_t got = ::pread(file, target, size, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        target += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadNumberAt(int file, std::uint64_t offset, std::uint32_t& number) {
    std::uint8_t bytes[kNumberSize];
    if (!ReadAt(file, offset, bytes, sizeof bytes)) {
        return false;
    }
    // The lowest byte comes first: 04 00 00 00 reads as 4.
    number = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
             std::uint32_t{bytes[3]} << 24;
    return true;
}

void AppendNumber(std::string& text, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) {
        text += static_cast<char>((number >> shift) & 0xFF);
    }
}

}  // namespace

std::uint32_t ReadPictureFile(int file, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    std::uint32_t headerLength = 0;
    if (fileSize < kNumberSize || !ReadNumberAt(file, 0, headerLength)) {
        return 0;
    }
    std::uint32_t stamp = 0;
    std::uint64_t offset = kNumberSize;
    if (headerLength >= kNumberSize) {
        // The sum is taken in 64 bits, so a header length near the 32-bit maximum cannot wrap
        // round and pass the check.
        if (offset + headerLength > fileSize || !ReadNumberAt(file, offset, stamp)) {
            return 0;
        }
        offset += headerLength;
    }
    std::uint32_t dataLength = 0;
    if (offset + kNumberSize > fileSize || !ReadNumberAt(file, offset, dataLength)) {
        return 0;
    }
    offset += kNumberSize;
    if (offset + dataLength > fileSize) {
        return 0;
    }
    bytes.resize(dataLength);
    // The file can shrink after fstat, so a failed read drops the partly filled bytes. A data
    // length of 0 reads nothing and still gives the stamp.
    if (!ReadAt(file, offset, bytes.data(), bytes.size())) {
        bytes.clear();
        return 0;
    }
    return stamp;
}

std::string PictureFileContent(std::span<const std::uint8_t> bytes, std::uint32_t stamp) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {};
    }
    std::string content;
    // Three numbers precede the picture: 5 bytes of data make 3 * 4 + 5 = 17.
    content.reserve(3 * kNumberSize + bytes.size());
    AppendNumber(content, kWrittenHeaderLength);
    AppendNumber(content, stamp);
    AppendNumber(content, static_cast<std::uint32_t>(bytes.size()));
    content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return content;
}

}  // namespace BUDDY_
