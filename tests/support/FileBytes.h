#pragma once

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Creates or replaces a file with `bytes`; the test fails when it cannot.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// The permission bits of a file or folder (0700, 0600, ...).
unsigned FileMode(const std::filesystem::path& path);
// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// For the lifetime of a scope no write of this process may grow a file beyond `bytes`: such a write fails with
// EFBIG (the signal the system would send is ignored meanwhile), as it would on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    struct sigaction m_previousAction {};
};

}  // namespace test
