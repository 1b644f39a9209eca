#include "audio/CVistaVolume.h"

#include <algorithm>

#include "audio/CVVNotify.h"

namespace {

constexpr long kFullVolume = 100;

}  // namespace

CVistaVolume::CVistaVolume(const std::string& device)
    : m_mixer(plat::OpenDeviceMixer(plat::AudioFlow::Render, device)) {
    if (!m_mixer) {
        return;
    }
    m_notify = std::make_shared<CVVNotify>(*this);
    m_lastVolume = ReadVolume();
    m_watch = std::make_unique<plat::MixerWatch>(m_mixer, [notify = m_notify] { notify->OnNotify(); });
}

CVistaVolume::~CVistaVolume() {
    m_watch.reset();
    std::lock_guard lock(m_lock);
    m_notify.reset();
    m_listeners.clear();
}

unsigned CVistaVolume::AddListener(Listener listener) {
    std::lock_guard lock(m_lock);
    m_listeners[++m_counter] = std::move(listener);
    return m_counter;
}

void CVistaVolume::RemoveListener(unsigned id) {
    std::lock_guard lock(m_lock);
    m_listeners.erase(id);
}

bool CVistaVolume::GetMute(bool& muted) {
    return m_mixer && m_mixer->GetMute(muted);
}

// Only a real change is remembered: setting the value the mixer holds makes no event that could be dropped.
bool CVistaVolume::SetMute(bool on) {
    bool muted = false;
    if (!GetMute(muted)) {
        return false;
    }
    if (muted != on) {
        std::lock_guard lock(m_lock);
        m_ownMute = on;
    }
    if (!m_mixer->SetMute(on)) {
        std::lock_guard lock(m_lock);
        m_ownMute.reset();
        return false;
    }
    return true;
}

unsigned CVistaVolume::LastVolume() {
    std::lock_guard lock(m_lock);
    return m_lastVolume;
}

// Rounded up, so that any volume above silence reads at least 1.
unsigned CVistaVolume::ReadVolume() {
    long minimum = 0;
    long maximum = 0;
    long value = 0;
    if (!m_mixer->VolumeRange(minimum, maximum) || maximum <= minimum || !m_mixer->GetVolume(value)) {
        return 0;
    }
    const long span = maximum - minimum;
    return static_cast<unsigned>(((std::clamp(value, minimum, maximum) - minimum) * kFullVolume + span - 1) / span);
}

// The first event after our own change of the mute is ours when it shows the value we set.
bool CVistaVolume::TakeOwnChange() {
    if (!m_ownMute) {
        return false;
    }
    const bool wanted = *m_ownMute;
    m_ownMute.reset();
    bool muted = false;
    return m_mixer->GetMute(muted) && muted == wanted;
}

void CVistaVolume::CallListeners(unsigned volume) {
    for (const auto& [id, listener] : m_listeners) {
        listener(volume);
    }
}
