#include "audio/CVistaMute.h"

#include "audio/ActiveEndpoint.h"
#include "foundation/vocabulary/TextConvert.h"

namespace NMute {

CVistaMute::~CVistaMute() {
    Close();
}

bool CVistaMute::Open(const CAudioDevice& device) {
    Close();
    if (audio::IsActiveEndpoint(plat::AudioFlow::Render, device.name)) {
        m_volume = std::make_shared<CVistaVolume>(WideToUtf8(device.name));
        m_listenerId = m_volume->AddListener([this](unsigned volume) { OnVolume(volume); });
    }
    return m_volume != nullptr;
}

bool CVistaMute::SetMute(bool on) {
    return m_volume && m_volume->SetMute(on);
}

bool CVistaMute::IsMuted() {
    bool muted = false;
    return m_volume && m_volume->GetMute(muted) && muted;
}

// The listener goes first, waiting for a call in progress, so that the watch's thread no longer touches this
// watcher when the volume is forgotten.
bool CVistaMute::Close() {
    if (m_volume && m_listenerId != 0) {
        m_volume->RemoveListener(m_listenerId);
    }
    m_volume.reset();
    m_listenerId = 0;
    return true;
}

}  // namespace NMute
