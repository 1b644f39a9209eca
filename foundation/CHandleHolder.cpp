/*
 * Closes a handle by first swapping null into its place, so only the caller that received the old
 * value passes it to CloseHandle.
 */
#include "foundation/CHandleHolder.h"

#include "platform/kernel/Sync.h"

bool CHandleHolder::Close() {
    plat::HANDLE handle = m_handle.exchange(nullptr);
    return handle ? plat::CloseHandle(handle) : false;
}
