#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/inet/InternetObject.h"
#include "platform/inet/WinInet.h"

namespace plat::detail {

// The process's internet handles: each names one object and is never given out again once closed. Callable from
// any thread.
class InternetHandleTable {
public:
    static InternetHandleTable& Instance();

    HINTERNET Add(std::shared_ptr<InternetObject> object);
    // Null for an unknown or closed handle.
    std::shared_ptr<InternetObject> Find(HINTERNET handle) const;
    // Forgets the handle and cancels its object and every object opened under it; false for an unknown handle.
    bool Close(HINTERNET handle);

private:
    InternetHandleTable() = default;

    mutable std::mutex m_mutex;
    std::uintptr_t m_last = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<InternetObject>> m_objects;
};

}  // namespace plat::detail
