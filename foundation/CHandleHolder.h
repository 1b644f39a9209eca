#pragma once

#include <atomic>

#include "platform/kernel/Types.h"

// A handle that any thread may close; racing closers close it once.
class CHandleHolder {
public:
    explicit CHandleHolder(plat::HANDLE handle = nullptr) : m_handle(handle) {}
    ~CHandleHolder() { Close(); }
    CHandleHolder(const CHandleHolder&) = delete;
    CHandleHolder& operator=(const CHandleHolder&) = delete;

    plat::HANDLE Get() const { return m_handle.load(); }
    // The result of closing, or false when there was no handle.
    bool Close();

private:
    std::atomic<plat::HANDLE> m_handle;
};
