/*
 * Maps the mixer's own volume range to percent and back, and a boost in decibels to whole steps
 * and back. The constructor opens the mixer and reads its ranges once, and the later calls rely on
 * the flags it sets. Without a mixer volume, GetVolume and SetVolume turn to the software gain
 * instead; without a boost, the boost calls give 0 or false.
 */
#include "audio/CSimpleVistaVolume.h"

#include <algorithm>

#include "platform/audio/SoftwareGain.h"
#include "platform/kernel/MulDiv.h"

namespace AUDIOEX {
namespace {

constexpr int kFullVolume = 100;
// Keeps a quotient that lies on a whole number from falling just below it.
constexpr double kRoundingAllowance = 0.001;

int ToPercent(long value, long minimum, long maximum) {
    // An empty range would mean a division by zero.
    if (minimum == maximum) {
        return 0;
    }
    const int percent = plat::MulDiv(static_cast<std::int32_t>(value - minimum), kFullVolume,
                                     static_cast<std::int32_t>(maximum - minimum));
    // A negative quotient, as from a value below the minimum, also becomes 100.
    return percent > kFullVolume || percent < 0 ? kFullVolume : percent;
}

long FromPercent(int percent, long minimum, long maximum) {
    return minimum +
           plat::MulDiv(static_cast<std::int32_t>(maximum - minimum), std::clamp(percent, 0, kFullVolume), kFullVolume);
}

}  // namespace

CSimpleVistaVolume::CSimpleVistaVolume(plat::AudioFlow flow, std::string device)
    : m_flow(flow), m_device(std::move(device)), m_mixer(plat::OpenDeviceMixer(flow, m_device)) {
    if (m_mixer) {
        m_hasMixerVolume = m_mixer->VolumeRange(m_minimum, m_maximum);
        if (flow == plat::AudioFlow::Capture) {
            LoadBoost();
        }
    }
}

// A level counts its steps from its range; a boost that only switches has none.
void CSimpleVistaVolume::LoadBoost() {
    m_hasBoost = m_mixer->GetBoostRange(m_boost);
    if (!m_hasBoost || m_boost.isSwitch) {
        return;
    }
    m_boostSteps = 1;
    if (m_boost.steppingDb > 0) {
        // For 0 to 30 dB in steps of 10, 30.001 / 10 + 0.001 is 3.0011, cut to 3 steps.
        m_boostSteps = std::max(
            1, static_cast<int>((m_boost.maximumDb - m_boost.minimumDb + kRoundingAllowance) / m_boost.steppingDb +
                                kRoundingAllowance));
    }
}

int CSimpleVistaVolume::GetVolume() {
    if (!m_hasMixerVolume) {
        return plat::SoftwareVolume(m_flow, m_device);
    }
    long value = 0;
    return m_mixer->GetVolume(value) ? ToPercent(value, m_minimum, m_maximum) : 0;
}

void CSimpleVistaVolume::SetVolume(int percent) {
    if (!m_hasMixerVolume) {
        plat::SetSoftwareVolume(m_flow, m_device, percent);
        return;
    }
    m_mixer->SetVolume(FromPercent(percent, m_minimum, m_maximum));
}

int CSimpleVistaVolume::GetBoost() {
    double level = 0;
    // m_hasBoost is set only through an opened mixer, so testing it first keeps a null m_mixer
    // from being used.
    if (!m_hasBoost || !m_mixer->GetBoost(level)) {
        return 0;
    }
    if (m_boost.isSwitch) {
        return level != 0 ? 1 : 0;
    }
    if (m_boost.steppingDb > 0) {
        // 20 dB above the minimum in steps of 10 gives 2.001, cut to step 2; without the allowance
        // a quotient of 1.9999999 would be cut to 1.
        return static_cast<int>((level - m_boost.minimumDb) / m_boost.steppingDb + kRoundingAllowance);
    }
    return level > m_boost.minimumDb ? 1 : 0;
}

bool CSimpleVistaVolume::SetBoost(int value) {
    if (!m_hasBoost) {
        return false;
    }
    value = std::clamp(value, 0, kFullVolume);
    if (m_boost.isSwitch) {
        return m_mixer->SetBoost(value != 0 ? 1 : 0);
    }
    return m_mixer->SetBoost(value * m_boost.steppingDb + m_boost.minimumDb);
}

}  // namespace AUDIOEX
