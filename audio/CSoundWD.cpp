#include "audio/CSoundWD.h"

#include "audio/CVistaMute.h"
#include "platform/ui/MessageQueue.h"

CSoundWD::CSoundWD() : m_watcher(std::make_shared<NMute::CVistaMute>([this] { OnMuteChanged(); })) {}

// The watcher stops calling back before the state it reports into goes.
CSoundWD::~CSoundWD() {
    m_watcher->Close();
}

void CSoundWD::SetDevice(const CAudioDevice& device) {
    m_watcher->Close();
    m_watcher->Open(device);
}

void CSoundWD::SetNotifyWindow(plat::HWND window, plat::UINT message) {
    std::lock_guard lock(m_mutex);
    m_window = window;
    m_message = message;
}

// The state is read under the lock, so that a window set meanwhile sees this change as already remembered.
void CSoundWD::OnMuteChanged() {
    std::lock_guard lock(m_mutex);
    const bool muted = m_watcher->IsMuted();
    if (muted == m_lastMuted) {
        return;
    }
    m_lastMuted = muted;
    if (m_window != nullptr && m_message != 0) {
        plat::PostMessage(m_window, m_message, 0, muted ? 1 : 0);
    }
}
