/*
 * Handles a mixer change under the volume's own lock, remembering the new volume before listeners
 * hear it.
 */
#include "audio/CVVNotify.h"

#include "audio/CVistaVolume.h"

bool CVVNotify::OnNotify() {
    std::lock_guard lock(m_volume.m_lock);
    if (m_volume.TakeOwnChange()) {
        return false;
    }
    const unsigned volume = m_volume.ReadVolume();
    m_volume.m_lastVolume = volume;
    m_volume.CallListeners(volume);
    return true;
}
