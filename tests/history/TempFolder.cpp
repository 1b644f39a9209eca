/*
 * Makes a uniquely named folder in the system's temporary directory for one test and deletes it
 * with its contents when the object is destroyed.
 */
#include "tests/history/TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace history_test {

TempFolder::TempFolder() {
    const std::string pattern = (std::filesystem::temp_directory_path() / "talvik-history-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_root = name.data();
}

TempFolder::~TempFolder() {
    // Taking an error code keeps remove_all from reporting a failed removal as an exception out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

}  // namespace history_test
