/*
 * Gives fuzz targets a logger, a temporary root folder, files to read and a way to stop on a
 * finding. Logger and folder are made once, at first use, and writing a file under a relative or
 * absolute name makes the folder first.
 */
#include "fuzz/support/FuzzProcess.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/CLogDevice.h"
#include "foundation/CLogger.h"
#include "platform/ipc/Paths.h"

namespace fuzz {

namespace {

class DroppingDevice : public CLogDevice {
public:
    void Write(int, const std::wstring&) override {}
};

std::filesystem::path MakeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvik-fuzz-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so the pattern holds the real folder name from here on.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("root folder");
        std::abort();
    }
    plat::SetRootFolder(pattern);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(Root(), error);
    });
    return pattern;
}

}  // namespace

CLogger* Log() {
    // Never deleted, so the logger stays valid while static objects are destroyed at exit.
    static CLogger* const logger = [] {
        auto* made = new CLogger;
        made->AddDevice(std::make_shared<DroppingDevice>());
        return made;
    }();
    return logger;
}

const std::filesystem::path& Root() {
    static const std::filesystem::path root = MakeRoot();
    return root;
}

std::filesystem::path WriteFile(const std::filesystem::path& name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path path = Root() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check catches both.
    if (!file.flush()) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    // abort runs no atexit handlers, so a root folder already made stays on disk.
    std::abort();
}

}  // namespace fuzz
