#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "audio/CAudioFilterDefaultImpl.h"
#include "audio/CAudioFormat.h"
#include "audio/IMessageTraffic.h"

class CClient;

// Voice activation: follows the level of the captured audio, asks the controller to start a transmission when it
// rises above the activation level and to end it when it falls below the deactivation level, and meanwhile holds a
// pre-roll of the audio so that the first syllable is not lost. The pre-roll, and what is captured while the
// transmission is being set up, flow on once the controller calls PlayBuffer. In radio-gateway mode a short loud
// click after a long silence does not activate.
// ProcessBuffer runs on the capture thread; Start, Stop, PlayBuffer and GetMeter are called from other threads: a
// buffer is processed whole before a Start or Stop, the pre-roll and the active and waiting flags change under the
// filter's lock, the meter's values are atomics.
class CVox : public CAudioFilterDefaultImpl {
public:
    CVox(CClient* controller, std::weak_ptr<IMessageTraffic> traffic);

    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    void ProcessBuffer(AudioBufferDesc buffer) override;

    // The levels, times and pre-roll size from the voice activation settings, for the format of Start.
    void LoadSettings();
    // The transmission is ready: the held audio may flow.
    void PlayBuffer();
    // The current level, whether active and whether a buffer of another format arrived (cleared when read); the
    // answer counts the reads without a buffer processed in between.
    int GetMeter(float& level, bool& active, bool& triggered);
    CAudioFormat GetFormat() const;

private:
    struct HeldBuffer {
        AudioBufferDesc buffer;
        CAudioFormat format;
    };

    void UpdateLevels(const AudioBufferDesc& buffer);
    void CheckActivation();
    void Hold(const AudioBufferDesc& buffer);

    CClient* const m_controller;
    const std::weak_ptr<IMessageTraffic> m_traffic;
    CAudioFormat m_format;

    std::atomic<float> m_level{0};
    std::atomic<float> m_slowLevel{0};
    float m_slowCoeff = 0.002f;
    float m_attackCoeff = 0.000625f;
    float m_releaseCoeff = 0.00003f;
    float m_activationLevel = 1100;
    float m_deactivationLevel = 800;
    std::atomic<bool> m_active{false};
    bool m_waiting = false;
    std::atomic<bool> m_triggered{false};
    std::atomic<bool> m_processed{false};
    bool m_gatewayMode = false;
    std::uint32_t m_holdLimitBytes = 24000;
    int m_inactiveCount = 0;
    std::uint64_t m_lastDeactivation;
    int m_postponeCount = 0;
    std::atomic<int> m_meterIdleCount{0};

    mutable std::mutex m_mutex;
    std::list<HeldBuffer> m_held;
    // Held by ProcessBuffer, Start and Stop: a transmission's chain starts the filter again while the microphone
    // still feeds it, and the format, the levels and the destination must not change under a buffer on its way.
    // Recursive, since what a buffer reaches downstream may stop the chain it runs in.
    mutable std::recursive_mutex m_streamLock;
};
