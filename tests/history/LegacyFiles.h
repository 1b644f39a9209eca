#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace history_test {

// Legacy history files written by hand from their layout, as the old client left them: private to the user (mode
// 0600 in a folder of mode 0700, made when missing).
void WriteLegacyFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

// A payload file of `size` bytes: the 4-byte little-endian header, then zeros (a sparse file, so that a
// ring of the default 64 MiB costs nothing).
void WritePayloadFile(const std::filesystem::path& path, std::uint32_t header, std::uint64_t size);
// Puts `bytes` into an existing file at `offset`.
void PutBytes(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes);

}  // namespace history_test
