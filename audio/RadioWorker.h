#pragma once

#include <functional>

#include "platform/kernel/Types.h"

namespace audio {

// The receive worker of a radio interface: a thread of the layer that runs its body until the worker is destroyed.
// The body waits only through Wait, on the clock seam, so that destroying the worker ends it within one wait.
class RadioWorker {
public:
    explicit RadioWorker(std::function<void(RadioWorker&)> body);
    // Stops the body and waits for the thread to end.
    ~RadioWorker();
    RadioWorker(const RadioWorker&) = delete;
    RadioWorker& operator=(const RadioWorker&) = delete;

    // Waits `ms`; false when the worker is being stopped.
    bool Wait(plat::DWORD ms);

private:
    static plat::DWORD Run(void* self);

    const std::function<void(RadioWorker&)> m_body;
    plat::HANDLE m_stop = nullptr;
    plat::HANDLE m_thread = nullptr;
};

}  // namespace audio
