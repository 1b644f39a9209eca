/*
 * Portable mode is the OR of a process-wide switch and a look at the drive holding the program
 * file.
 */
#include "foundation/PortableMode.h"

#include <atomic>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"
#include "platform/system/RemovableDrive.h"

namespace {

std::atomic<bool> g_portable{false};

}  // namespace

bool IsRemovableDrive(std::wstring_view path) {
    return plat::IsOnRemovableDrive(WideToUtf8(path));
}

void SetPortableMode() {
    g_portable.store(true);
}

bool IsPortableMode() {
    // While the switch is off, each call asks about the drive again.
    return g_portable.load() || plat::IsOnRemovableDrive(plat::GetProgramFileName());
}
