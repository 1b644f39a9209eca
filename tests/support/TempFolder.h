#pragma once

#include <filesystem>

namespace test {

// A fresh folder for one test, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A temporary folder that is also the platform layer's root folder, so that named objects and per-user files
// of one test never meet those of tests running beside it.
class IsolatedRoot : public TempFolder {
public:
    IsolatedRoot();
    ~IsolatedRoot();
};

}  // namespace test
