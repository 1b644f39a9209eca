/*
 * Forwards volume and boost calls to the one volume object currently attached, and answers with
 * fixed values when there is none. Attaching drops the previous volume before the new device is
 * tested, so a failed attach leaves nothing attached rather than the old device. The public
 * methods take the same lock, so an attach on one thread cannot pull the volume from under a call
 * on another.
 */
#include "audio/CVolumeControlWrapper.h"

#include "audio/ActiveEndpoint.h"
#include "foundation/vocabulary/TextConvert.h"

namespace AUDIOEX {

CVolumeControlWrapper::CVolumeControlWrapper(const CAudioDevice& device, bool capture) {
    std::lock_guard lock(m_lock);
    AttachEndpoint(device, capture);
}

void CVolumeControlWrapper::AttachOutput(const CAudioDevice& device) {
    std::lock_guard lock(m_lock);
    AttachEndpoint(device, false);
}

void CVolumeControlWrapper::AttachInput(const CAudioDevice& device) {
    std::lock_guard lock(m_lock);
    AttachEndpoint(device, true);
}

// Called with the lock held: the mutex is not recursive, so taking it again here would deadlock.
void CVolumeControlWrapper::AttachEndpoint(const CAudioDevice& device, bool capture) {
    m_volume.reset();
    const plat::AudioFlow flow = capture ? plat::AudioFlow::Capture : plat::AudioFlow::Render;
    if (audio::IsActiveEndpoint(flow, device.name)) {
        m_volume = std::make_shared<CSimpleVistaVolume>(flow, WideToUtf8(device.name));
    }
}

int CVolumeControlWrapper::GetVolume() {
    std::lock_guard lock(m_lock);
    return m_volume ? m_volume->GetVolume() : -1;
}

void CVolumeControlWrapper::SetVolume(int percent) {
    std::lock_guard lock(m_lock);
    if (m_volume) {
        m_volume->SetVolume(percent);
    }
}

bool CVolumeControlWrapper::HasVolume() {
    std::lock_guard lock(m_lock);
    return m_volume != nullptr;
}

bool CVolumeControlWrapper::HasBoost() {
    std::lock_guard lock(m_lock);
    return m_volume && m_volume->HasBoost();
}

// Also true with nothing attached, so ask HasBoost first to know whether there is a boost at all.
bool CVolumeControlWrapper::IsBoostOnOff() {
    std::lock_guard lock(m_lock);
    return !m_volume || m_volume->GetBoostSteps() == 0;
}

int CVolumeControlWrapper::GetBoostSteps() {
    std::lock_guard lock(m_lock);
    return m_volume ? m_volume->GetBoostSteps() : 0;
}

int CVolumeControlWrapper::GetBoost() {
    std::lock_guard lock(m_lock);
    return m_volume ? m_volume->GetBoost() : 0;
}

bool CVolumeControlWrapper::SetBoost(int value) {
    std::lock_guard lock(m_lock);
    return m_volume && m_volume->SetBoost(value);
}

}  // namespace AUDIOEX
