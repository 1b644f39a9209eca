/*
 * Keeps two start-up texts in one process-wide object, whose single mutex each setter and getter
 * holds for the whole access.
 */
#include "foundation/StartOptions.h"

#include "foundation/ProcessWide.h"

namespace foundation {
namespace {

StartOptions& TheOptions() {
    return ProcessWide<StartOptions>::Get();
}

}  // namespace

void SetInstanceName(std::wstring_view name) {
    std::lock_guard lock(TheOptions().m_mutex);
    TheOptions().m_instance = name;
}

std::wstring GetInstanceName() {
    std::lock_guard lock(TheOptions().m_mutex);
    // The returned copy is made before the lock is released, so a later set cannot disturb the
    // caller's text.
    return TheOptions().m_instance;
}

void SetTempFolderOption(std::wstring_view folder) {
    std::lock_guard lock(TheOptions().m_mutex);
    TheOptions().m_tempFolder = folder;
}

std::wstring GetTempFolderOption() {
    std::lock_guard lock(TheOptions().m_mutex);
    return TheOptions().m_tempFolder;
}

}  // namespace foundation
