/*
 * Makes a uniquely named folder for an object's lifetime; the derived class also points the
 * platform layer's root at it.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <string>

#include "platform/ipc/Paths.h"

namespace test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvik-test-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure the path stays empty.
    if (::mkdtemp(pattern.data())) {
        m_path = pattern;
    }
}

TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

IsolatedRoot::IsolatedRoot() {
    plat::SetRootFolder(Path());
}

IsolatedRoot::~IsolatedRoot() {
    // Runs before the base destructor, so the root is reset before the folder goes.
    plat::SetRootFolder({});
}

}  // namespace test
