#include "foundation/StartOptions.h"

#include <mutex>

namespace {

struct Options {
    std::mutex mutex;
    std::wstring instance;
    std::wstring tempFolder;
};

Options& TheOptions() {
    static auto* options = new Options;
    return *options;
}

}  // namespace

void foundation::SetInstanceName(std::wstring_view name) {
    std::lock_guard lock(TheOptions().mutex);
    TheOptions().instance = name;
}

std::wstring foundation::GetInstanceName() {
    std::lock_guard lock(TheOptions().mutex);
    return TheOptions().instance;
}

void foundation::SetTempFolderOption(std::wstring_view folder) {
    std::lock_guard lock(TheOptions().mutex);
    TheOptions().tempFolder = folder;
}

std::wstring foundation::GetTempFolderOption() {
    std::lock_guard lock(TheOptions().mutex);
    return TheOptions().tempFolder;
}
