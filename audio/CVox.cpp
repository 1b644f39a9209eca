/*
 * Takes each captured buffer through three steps: a 16-bit buffer updates the level, the level
 * decides on activation, and the buffer is then held or pushed downstream. Activation sets the
 * active and waiting flags and tells the controller; buffers go on being held until PlayBuffer
 * clears the waiting flag, and the next one captured sends the held ones out ahead of itself.
 * Where both locks are taken the stream lock comes first, and the inner one is released before a
 * call to the controller or downstream.
 */
#include "audio/CVox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"

namespace {

// How much of each sample the level takes in, for a level that follows the signal over `ms`: a time of 0 (which the
// options allow) follows it at once rather than dividing by zero, which left the level not a number for good.
float FollowCoefficient(std::uint32_t ms, float rate) {
    // For 200 ms at 8000 Hz this is 1000 / 1600000 = 0.000625; after those 1600 samples the level
    // has covered about 63% of a step in the signal.
    return ms == 0 ? 1.0f : 1000.0f / (static_cast<float>(ms) * rate);
}

// Own status code 5: headphones, where incoming audio cannot reach the microphone.
constexpr int kStatusHeadphones = 5;
constexpr int kPostponeLimit = 5;
constexpr std::uint64_t kRelaxationMs = 600;
// A gateway's slow average must reach this share of the activation level after a long silence.
constexpr float kGatewaySlowShare = 0.9f;
constexpr int kGatewaySilentBuffers = 5;

float LevelOfDecibels(std::int32_t decibels) {
    // The factor 0.707 is the effective value of a full-scale sine, so 0 gives about 23167 and -20
    // about 2317.
    return static_cast<float>(std::pow(10.0, std::clamp(decibels, -80, 0) / 20.0) * 0.707 * 32768);
}

std::uint32_t AddressOf(const void* filter) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(filter));
}

}  // namespace

// Counting from construction makes the relaxation time apply to the very first activation as well.
CVox::CVox(CClient* controller, std::weak_ptr<IMessageTraffic> traffic)
    : m_controller(controller), m_traffic(std::move(traffic)), m_lastDeactivation(GetTickCount64Ms()) {}

// A restart during a transmission leaves the levels, the active flag and the held audio as they
// are; Stop is what clears them. The format is stored before LoadSettings, which derives its
// values from it.
bool CVox::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    std::lock_guard stream(m_streamLock);
    LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"Vox::Start 0x%08X ", AddressOf(this));
    m_format = format ? *format : CAudioFormat();
    m_gatewayMode = m_controller && m_controller->IsGatewayMode();
    if (m_gatewayMode) {
        LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"Vox has started in GW mode");
    }
    LoadSettings();
    CAudioFilterDefaultImpl::Start(destination, format);
    m_inactiveCount = 0;
    m_meterIdleCount = 0;
    m_processed = false;
    return true;
}

void CVox::Stop() {
    std::lock_guard stream(m_streamLock);
    LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"Vox::Stop 0x%08X ", AddressOf(this));
    m_level = 0;
    m_slowLevel = 0;
    {
        std::lock_guard lock(m_mutex);
        m_active = false;
        m_held.clear();
    }
    CAudioFilterDefaultImpl::Stop();
    m_inactiveCount = 0;
    m_postponeCount = 0;
    m_meterIdleCount = 0;
}

void CVox::LoadSettings() {
    std::lock_guard stream(m_streamLock);
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    // The previous coefficients and levels then stay in force; a rate of 0 would divide by zero
    // below.
    if (!settings || m_format.sampleRate == 0) {
        return;
    }
    const float rate = static_cast<float>(m_format.sampleRate);
    const std::uint32_t triggerMs = settings->GetVoxTriggerTime();
    m_attackCoeff = FollowCoefficient(triggerMs, rate);
    m_slowCoeff = 1.0f / rate;
    m_releaseCoeff = FollowCoefficient(settings->GetVoxRelaxationTime(), rate);
    m_activationLevel = LevelOfDecibels(settings->GetVoxActivationThreshold());
    // Kept from rising above the activation level: otherwise a level between the two would switch
    // the transmission on and off by turns.
    m_deactivationLevel = std::min(m_activationLevel, LevelOfDecibels(settings->GetVoxDeactivationThreshold()));
    // The trigger time plus 100 ms of audio: 200 ms at 16000 bytes a second gives 16000 × 300 /
    // 1000 = 4800 bytes.
    m_holdLimitBytes =
        static_cast<std::uint32_t>(std::uint64_t{m_format.GetBytesPerSecond()} * (triggerMs + 100) / 1000);
}

void CVox::ProcessBuffer(AudioBufferDesc buffer) {
    std::lock_guard stream(m_streamLock);
    m_processed = true;
    if (m_format.bitsPerSample == 16) {
        UpdateLevels(buffer);
    } else if (buffer.size > 10) {
        m_triggered = true;
    }
    LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"VOX update: %5.2f%% {act=%.1f,X=%.1f,X10=%.1f,deact=%.1f}",
                   m_level * 100 / 32768, m_activationLevel, m_level.load(), m_slowLevel.load(), m_deactivationLevel);
    CheckActivation();

    std::list<HeldBuffer> released;
    {
        std::lock_guard lock(m_mutex);
        if (!m_active || m_waiting) {
            Hold(buffer);
            return;
        }
        // Taken out under the lock but pushed after it, since what lies downstream may stop this
        // filter, and Stop takes the same lock.
        released.swap(m_held);
    }
    for (HeldBuffer& held : released) {
        // Set only now, to the copy in the list node; Hold dropped the caller's pointer, which
        // need not outlive that call.
        held.buffer.format = &held.format;
        PushBuffer(held.buffer);
    }
    PushBuffer(buffer);
}

void CVox::UpdateLevels(const AudioBufferDesc& buffer) {
    const bool active = m_active;
    m_inactiveCount = active ? 0 : m_inactiveCount + 1;
    const float c = active ? m_releaseCoeff : m_attackCoeff;
    float level = m_level;
    float slowLevel = active ? 0 : m_slowLevel.load();
    const std::uint32_t count = buffer.data ? buffer.size / 2 : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, buffer.data.get() + 2 * i, sizeof(sample));
        const float magnitude = static_cast<float>(std::abs(static_cast<int>(sample)));
        level = c * magnitude + (1 - c) * level;
        if (m_gatewayMode) {
            slowLevel = m_slowCoeff * magnitude + (1 - m_slowCoeff) * slowLevel;
        }
    }
    m_level = level;
    if (m_gatewayMode) {
        m_slowLevel = slowLevel;
    }
}

void CVox::CheckActivation() {
    const float level = m_level;
    if (m_active) {
        if (m_deactivationLevel > level) {
            {
                std::lock_guard lock(m_mutex);
                m_active = false;
            }
            if (m_controller) {
                m_controller->SetTransmitIndicator(false);
            }
            m_lastDeactivation = GetTickCount64Ms();
            m_postponeCount = 0;
        }
        return;
    }
    if (level <= m_activationLevel) {
        return;
    }
    const auto traffic = m_traffic.lock();
    bool may = false;
    if (m_gatewayMode) {
        // From the sixth idle buffer on, the fast level alone is not enough: with an activation
        // level of 1000 the slow average must have reached 900. Sooner after a transmission the
        // fast level suffices.
        if (m_inactiveCount > kGatewaySilentBuffers && m_slowLevel < kGatewaySlowShare * m_activationLevel) {
            return;
        }
        may = !traffic || traffic->IsQuiet();
    } else {
        may =
            (m_controller && m_controller->GetStatusCode() == kStatusHeadphones) || !traffic || !traffic->HasPlaying();
    }
    if (!may) {
        return;
    }
    // At most five loud buffers are put off for audio still going out; the next goes on to the
    // relaxation check even if sending continues.
    if (traffic && traffic->HasOutgoing() && m_postponeCount < kPostponeLimit) {
        LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"Still sending something, postpone vox activation");
        ++m_postponeCount;
    } else if (GetTickCount64Ms() - m_lastDeactivation >= kRelaxationMs) {
        {
            // Both flags are set before the controller is told, so that a PlayBuffer called from
            // within that call finds the filter active; were the lock still held, it would
            // deadlock.
            std::lock_guard lock(m_mutex);
            m_waiting = true;
            m_active = true;
        }
        if (m_controller) {
            m_controller->SetTransmitIndicator(true);
        }
        m_postponeCount = 0;
    } else {
        LogTagToClient(m_controller, kLogTagVox, kLogInfo, L"Skip vox activation, need relax after the deactivation");
    }
}

// Under the lock.
void CVox::Hold(const AudioBufferDesc& buffer) {
    // The held size is reckoned as if the buffers were all as long as the new one: with a limit of
    // 4800 bytes and buffers of 320, the oldest goes once 15 are held. The limit also applies
    // while the transmission is being set up.
    while (!m_held.empty() && m_held.size() * buffer.size >= m_holdLimitBytes) {
        m_held.pop_front();
    }
    HeldBuffer held{buffer, buffer.format ? *buffer.format : m_format};
    held.buffer.format = nullptr;
    m_held.push_back(std::move(held));
}

// Pushes nothing itself: with the waiting flag cleared, the next ProcessBuffer sends the held
// audio on the capture thread. On an inactive filter the flag stays as it is.
void CVox::PlayBuffer() {
    bool active = false;
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        active = m_active;
        waiting = std::exchange(m_waiting, active ? false : m_waiting);
    }
    if (active) {
        LogTagToClient(m_controller, kLogTagVox, kLogError, L"PlayBuffer called, active=%d waiting=%d", 1,
                       waiting ? 1 : 0);
    } else {
        LogTagToClient(m_controller, kLogTagVox, kLogError, L"PlayBuffer called on inactive VOX state");
    }
}

int CVox::GetMeter(float& level, bool& active, bool& triggered) {
    level = m_level;
    active = m_active;
    triggered = m_triggered.exchange(false);
    // Back to 0 when a buffer came since the last read, so a growing count shows that no audio is
    // reaching the filter.
    m_meterIdleCount = m_processed.exchange(false) ? 0 : m_meterIdleCount + 1;
    return m_meterIdleCount;
}

CAudioFormat CVox::GetFormat() const {
    std::lock_guard stream(m_streamLock);
    return m_format;
}
