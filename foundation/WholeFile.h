#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Files read and written whole: the per-user cache files of the settings folder.

// The most ReadWholeFile reads: a larger file is not a cache this program wrote.
constexpr std::size_t kMaxWholeFileSize = 1048576;

// Appends the content of the file at `path` to `bytes`, read in pieces of 64 KiB. False for a missing file, one
// larger than kMaxWholeFileSize, or a failed read; otherwise true when `bytes` is not empty.
bool ReadWholeFile(std::wstring_view path, std::string& bytes);

// Replaces the file's content with `bytes`, never leaving a tail of a longer older content, and never a half-written
// file: the replacement is atomic (WriteFileAtomically). True when every byte was written.
bool WriteWholeFile(std::wstring_view path, std::string_view bytes);
