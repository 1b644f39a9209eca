#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace BUDDY_ {

// The picture cache's file: little-endian 32-bit numbers, the header length (4 when written), then, with a header
// of at least 4 bytes, the stamp and the rest of the header, then the data length and the picture's bytes as they
// were downloaded.

// Reads the file open as `file` into `bytes` and gives its stamp; 0 without a stamp (a header shorter than 4).
// A file that is too short for the lengths it gives is absent: stamp 0 and no bytes. Every length is checked
// against the file's size before anything is set aside for it.
std::uint32_t ReadPictureFile(int file, std::vector<std::uint8_t>& bytes);

// The file's content for `bytes` stamped with `stamp`; empty when the bytes are too many for the format.
std::string PictureFileContent(std::span<const std::uint8_t> bytes, std::uint32_t stamp);

}  // namespace BUDDY_
