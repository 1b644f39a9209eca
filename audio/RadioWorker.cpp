/*
 * Runs a body on its own thread and stops it through an event.
 */
#include "audio/RadioWorker.h"

#include "foundation/StartThread.h"
#include "platform/kernel/Sync.h"

namespace audio {

// The event is manual-reset, so once set it fails later calls of Wait too. It must exist before
// the thread starts.
RadioWorker::RadioWorker(std::function<void(RadioWorker&)> body)
    : m_body(std::move(body)), m_stop(plat::CreateEvent(true, false)) {
    m_thread = StartThread(&RadioWorker::Run, this, 0, nullptr);
}

RadioWorker::~RadioWorker() {
    plat::SetEvent(m_stop);
    if (m_thread) {
        // The body uses this object, so it must end first; destroying the worker from its own body
        // would wait forever.
        plat::WaitForSingleObject(m_thread, plat::INFINITE);
        plat::CloseHandle(m_thread);
    }
    plat::CloseHandle(m_stop);
}

bool RadioWorker::Wait(plat::DWORD ms) {
    return plat::WaitForSingleObject(m_stop, ms) == plat::WAIT_TIMEOUT;
}

plat::DWORD RadioWorker::Run(void* self) {
    auto* worker = static_cast<RadioWorker*>(self);
    worker->m_body(*worker);
    return 0;
}

}  // namespace audio
