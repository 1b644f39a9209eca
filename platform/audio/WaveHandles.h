#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/audio/WaveDevice.h"

namespace plat {

// The open devices of one kind behind their handles. Handle values are never reused, so a stale handle is
// recognised rather than reaching a newer device.
template <class Device, class Handle>
class WaveHandles {
public:
    Handle Add(std::shared_ptr<Device> device) {
        std::lock_guard lock(m_mutex);
        const std::uintptr_t value = m_next++;
        m_devices[value] = std::move(device);
        return reinterpret_cast<Handle>(value);
    }

    std::shared_ptr<Device> Get(Handle handle) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_devices.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == m_devices.end() ? nullptr : found->second;
    }

    // Runs `call` on the device behind `handle`; MMSYSERR_INVALHANDLE when there is none.
    template <class Call>
    MMRESULT With(Handle handle, Call call) const {
        const std::shared_ptr<Device> device = Get(handle);
        return device ? call(*device) : MMSYSERR_INVALHANDLE;
    }

    std::shared_ptr<Device> Remove(Handle handle) {
        std::lock_guard lock(m_mutex);
        const auto found = m_devices.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_devices.end()) {
            return nullptr;
        }
        std::shared_ptr<Device> device = std::move(found->second);
        m_devices.erase(found);
        return device;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::uintptr_t, std::shared_ptr<Device>> m_devices;
    std::uintptr_t m_next = 1;
};

}  // namespace plat
