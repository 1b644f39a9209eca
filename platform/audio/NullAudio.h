#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/IAudioBackend.h"

namespace plat {

// What one opening of the null playback device did.
struct NullPlayback {
    WAVEFORMATEX format;
    std::uint64_t openTick = 0;
    std::uint64_t closeTick = 0;  // 0 while open
    std::size_t taken = 0;        // bytes written to it so far
    std::vector<BYTE> played;     // every byte played, in order
    unsigned resets = 0;
    unsigned positionQueries = 0;
};

// The null devices: one playback and one capture device that run at the format's rate on the layer's clock, so
// that tests need no sound card. Playback keeps what it plays; capture records the input tests queue, then
// silence. Tests also script them: refuse formats, fail header writes, hand finished headers back in groups in a
// chosen order. The script and the records are process-wide; every operation may come from any thread.
class NullAudio final : public IAudioBackend {
public:
    static constexpr const char* kDeviceName = "talvik-null";

    static NullAudio& Instance();

    // Script and records back to their start.
    void Clear();
    // Decides every opening from now on: MMSYSERR_NOERROR opens; without a rule every format opens.
    void SetOpenResult(std::function<MMRESULT(AudioFlow flow, const WAVEFORMATEX& format)> rule);
    // The standard formats the devices report (WAVE_FORMAT_* bits; every one unless set). They open in any format.
    void SetFormats(DWORD formats);
    // The next `count` header writes to a playback device are refused with MMSYSERR_ERROR.
    void FailWrites(unsigned count);
    // The next `count` headers added to a capture device are refused with MMSYSERR_ERROR.
    void FailAdds(unsigned count);
    // Finished headers are handed back only once order.size() of them have finished, then all together, the n-th
    // handed back being the order[n]-th to finish. Empty: each as it finishes.
    void HandBackTogether(std::vector<std::size_t> order);
    // Bytes capture records, in order, before it records silence.
    void QueueInput(const std::vector<BYTE>& bytes);
    // How many of the queued bytes capture has not recorded yet.
    std::size_t QueuedInput() const;

    std::vector<NullPlayback> Playbacks() const;

    std::vector<AudioDeviceEntry> ListDevices(AudioFlow flow) override;
    std::string DefaultDevice(AudioFlow flow) override;
    DWORD Formats(AudioFlow flow, const std::string& name) override;
    MMRESULT OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                          std::unique_ptr<IPlaybackStream>& stream) override;
    MMRESULT OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                         std::unique_ptr<ICaptureStream>& stream) override;

private:
    class Playback;
    class Capture;

    NullAudio() = default;
    MMRESULT OpenResult(AudioFlow flow, const WAVEFORMATEX& format) const;
    static MMRESULT TakeFailure(unsigned& failing);
    MMRESULT TakeWrite();
    MMRESULT TakeAdd();
    std::vector<std::size_t> HandBackOrder(std::size_t ready) const;
    void Record(std::size_t playback, const std::function<void(NullPlayback&)>& change);
    void Input(BYTE* data, std::size_t size, BYTE silence);

    mutable std::mutex m_mutex;
    std::function<MMRESULT(AudioFlow, const WAVEFORMATEX&)> m_openRule;
    DWORD m_formats = kEveryStandardFormat;
    unsigned m_failingWrites = 0;
    unsigned m_failingAdds = 0;
    std::vector<std::size_t> m_handBackOrder;
    std::deque<BYTE> m_input;
    std::vector<NullPlayback> m_playbacks;
};

}  // namespace plat
