#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioHeaderDesc.h"
#include "audio/CAudioFilter.h"
#include "audio/CAudioSource.h"
#include "audio/CResampler.h"
#include "audio/CaptureHeaderRing.h"
#include "audio/IMessageTraffic.h"
#include "client/ClientTypes.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/CLock.h"
#include "platform/audio/WaveDevice.h"

class CClient;

// The head of every capture chain: records 16-bit PCM from a waveIn device in fixed-size buffers, one per packet
// of the transmission, and pushes each downstream from a capture job on its own executor, so that the whole
// capture chain runs on that thread. A device that refuses the format records at 44.1 kHz 16-bit stereo, resampled
// to the format asked for. A buffer that cannot be handed back to the device closes and reopens it once; when that
// fails too, capture stops, the outgoing messages are ended and the controller hears of a microphone error.
//
// Start, Stop, SetDevice and SetFormat come from the controller's threads. The capture job works on the device
// under the state lock and pushes the recorded audio downstream after releasing it; the pause flag is changed under
// the control lock.
class CAudioSourceMicWin32 : public CAudioSource {
public:
    static constexpr unsigned kMinBuffersPerSecond = 5;
    static constexpr unsigned kMaxBuffersPerSecond = 50;

    // `traffic` is the voice message manager, asked to end the outgoing messages when the device fails for good.
    CAudioSourceMicWin32(CClient* client, std::weak_ptr<IMessageTraffic> traffic);
    ~CAudioSourceMicWin32() override;
    CAudioSourceMicWin32(const CAudioSourceMicWin32&) = delete;
    CAudioSourceMicWin32& operator=(const CAudioSourceMicWin32&) = delete;

    // Opens the device in `format` (the format set before when null); an open device in that format stays open.
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    void Fetch() override {}
    bool IsOpen() override;

    // The device and the buffers per second (clamped to 5..50) of the next opening; an open device that is
    // another one is opened again at once.
    void SetDevice(const CAudioDevice& device, int buffersPerSecond);
    // The format of the next opening; ignored while a device is open.
    void SetFormat(const CAudioFormat& format);
    CAudioFormat GetFormat();
    std::shared_ptr<CAudioFilter> GetDestination();
    // Sends the capture job idle, waiting up to 5 s for it unless called on its own thread.
    void Pause();
    void Resume();
    // Where the sequence numbers start at each opening: 0, but a test may start them close to their wrap.
    void SetFirstSequenceNumber(std::uint32_t first);

    // Bytes per buffer: a 1/n second of `format`, at least 128, in whole frames.
    static std::uint32_t GetBufferSize(const plat::WAVEFORMATEX& format, unsigned buffersPerSecond);

private:
    bool OpenDevice(const CAudioFormat& format);
    bool IsTakenFormat(const CAudioFormat& format);
    void LogDeviceCaps(plat::UINT deviceId);
    plat::MMRESULT OpenWave(plat::UINT deviceId, const plat::WAVEFORMATEX& format, plat::DWORD flags);
    plat::MMRESULT OpenAtCdFormat(plat::UINT deviceId);
    void FailOpening();
    bool PrepareHeaders();
    bool StartDevice();
    void CloseDevice();
    void Halt();
    bool IsPaused();
    bool ForceCdFormat() const;

    void CaptureLoop();
    // One pass over the headers the device handed back; the audio to push goes to `captured`. False when the
    // device failed and could not be reopened.
    bool CaptureBatch(std::vector<AudioHeaderDesc>& captured);
    AudioHeaderDesc TakeRecorded(plat::WAVEHDR& header);
    // Hands the header back to the device; false when the device refused it, which has then been reopened or
    // stopped (`recovered`).
    bool Requeue(plat::WAVEHDR& header, unsigned position, bool& recovered);
    bool Reopen();
    void PushCaptured(const AudioHeaderDesc& data);
    void ReportFailure();

    CClient* m_client;
    CLogger* m_log;
    std::weak_ptr<IMessageTraffic> m_traffic;
    plat::HANDLE m_captureEvent;
    plat::HANDLE m_runEvent;
    plat::HANDLE m_idleEvent;

    THREAD_MISC::CLock m_stateLock;
    CAudioDevice m_device;
    unsigned m_buffersPerSecond = kMaxBuffersPerSecond;
    plat::WAVEFORMATEX m_requested;
    plat::WAVEFORMATEX m_deviceFormat;
    plat::HWAVEIN m_waveIn = nullptr;
    std::uint32_t m_bufferSize = 0;  // of the next headers, for the format the device opens in
    CaptureHeaderRing m_headers;
    std::uint32_t m_firstSequenceNumber = 0;
    CResampler m_resampler;
    std::weak_ptr<CAudioFilter> m_destination;

    THREAD_MISC::CLock m_controlLock;
    bool m_paused = true;
    std::atomic<bool> m_stopping{false};
    std::atomic<plat::DWORD> m_captureThread{0};
    std::unique_ptr<ASYNC::CAsyncExecutor> m_executor;
};
