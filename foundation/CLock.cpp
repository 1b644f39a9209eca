/*
 * Starts critical sections with one spin count, both for the lock class, which deletes its own,
 * and for callers that bring their own structure.
 */
#include "foundation/CLock.h"

namespace {
constexpr plat::DWORD kSpinCount = 4000;
}

namespace THREAD_MISC {

CLock::CLock() {
    InitCriticalSection(&m_section);
}

CLock::~CLock() {
    plat::DeleteCriticalSection(&m_section);
}

}  // namespace THREAD_MISC

plat::CRITICAL_SECTION* InitCriticalSection(plat::CRITICAL_SECTION* section) {
    plat::InitializeCriticalSectionAndSpinCount(section, kSpinCount);
    return section;
}
