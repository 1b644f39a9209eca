#pragma once

#include <atomic>
#include <memory>

#include "audio/CAudioFilter.h"
#include "audio/SpeakerOutput.h"
#include "audio/SpeakerQueue.h"
#include "client/ClientTypes.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/CLock.h"
#include "platform/kernel/Types.h"

class CClient;

// The sink at the end of a playback chain: queues the PCM buffers pushed into it and writes them to a waveOut
// device from a playback job on its own executor. The device opens when there is audio to play, in the format of
// the buffers (reopened when it changes, converted to 44.1 kHz stereo when the device refuses it), and each buffer's
// play-finished callback is told once the device's position has passed the buffer's last frame.
//
// ProcessBuffer, Reset and GetBuffered come from the thread that drives the chain, Start, Stop and SetDevice from the
// controller's threads. The state lock guards the queue, the device and the counters; the control lock only the
// halted flag. Play-finished callbacks are called after the state lock is released, on the playback thread or on
// the thread inside Stop, Reset or CloseDevice, so a callback may call the speaker again.
class CAudioFilterSpkWin32 : public CAudioFilter {
public:
    // `headers` device headers, 10 when 0.
    CAudioFilterSpkWin32(CClient* client, unsigned headers);
    ~CAudioFilterSpkWin32() override;
    CAudioFilterSpkWin32(const CAudioFilterSpkWin32&) = delete;
    CAudioFilterSpkWin32& operator=(const CAudioFilterSpkWin32&) = delete;

    // The format is ignored: the device follows the buffers.
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    // Closes the device, reporting the pending callbacks; the queued buffers are dropped uncalled.
    void Stop() override;
    void Detach() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    bool IsSource() override { return false; }
    void ProcessBuffer(AudioBufferDesc buffer) override;
    void ReservedHook() override {}
    void SetSource(const std::weak_ptr<CAudioFilter>& source) override;
    void Flush() override {}
    // Drops the queued buffers uncalled and what the device holds; every pending callback is reported.
    void Reset() override;
    bool IsReady() override;
    void Pull() override;
    int ReservedQuery() override { return 0; }
    bool NeedsData() override { return true; }
    // Headers at the device plus buffers waiting.
    int GetBuffered() override;
    void SetHeader(const AudioHeaderDesc&) override {}
    AudioHeaderDesc GetHeader() override { return {}; }
    std::uint32_t GetPacketDuration() override { return 0; }
    int GetPrefill() override { return 0; }
    void SetJitterMode(bool) override {}
    int GetPacketCount() override { return 0; }

    // The device of the next opening; an open device that is another one is closed and opened again.
    void SetDevice(const CAudioDevice& device);
    // While set, silence plays in place of the buffers.
    void SetSilent(bool silent);
    void Run();
    void Halt();
    // Waits up to 5 s for the playback job to go idle, replacing it when its thread has died.
    bool WaitHalted();
    void CloseDevice();

private:
    void PlaybackLoop();
    void RunPass();
    void Pass(PlayedCallbacks& played);
    void OpenDevice(PlayedCallbacks& played);
    bool IsHalted();
    void PostPlaybackJob();
    bool ForceCdFormat() const;

    CClient* m_client;
    CLogger* m_log;
    const unsigned m_headerCount;
    plat::HANDLE m_dataEvent;
    plat::HANDLE m_runEvent;
    plat::HANDLE m_idleEvent;

    THREAD_MISC::CLock m_stateLock;
    CAudioDevice m_device;
    SpeakerQueue m_queue;
    SpeakerOutput m_output;
    std::weak_ptr<CAudioFilter> m_destination;
    std::weak_ptr<CAudioFilter> m_source;
    std::atomic<bool> m_silent{false};

    THREAD_MISC::CLock m_controlLock;
    bool m_halted = true;
    std::atomic<bool> m_exit{false};
    std::atomic<plat::DWORD> m_playbackThread{0};
    std::unique_ptr<ASYNC::CAsyncExecutor> m_executor;
};
