#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/WaveDevice.h"

namespace plat {

// The order in which a device hands back `ready` finished headers: all of them, first first.
inline std::vector<std::size_t> InQueueOrder(std::size_t ready) {
    std::vector<std::size_t> order(ready);
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

// The WAVE_FORMAT_* bits of all the standard formats, for devices that take every format.
constexpr DWORD kEveryStandardFormat = 0x000FFFFF;

// One device a backend offers. The name is the device's endpoint id and is unique among all backends.
struct AudioDeviceEntry {
    std::string name;
    std::string description;  // the friendly name
};

// An open playback device. The wave layer's device thread writes, waits and drops; Position and Wake may come from
// any thread.
class IPlaybackStream {
public:
    virtual ~IPlaybackStream() = default;

    // Whether the next header may be queued; an error refuses it.
    virtual MMRESULT AcceptWrite() { return MMSYSERR_NOERROR; }
    // Takes what fits of `frames` whole frames without blocking: their count, 0 when there is no room, or -1 after a
    // failure the stream cannot recover from.
    virtual long Write(const BYTE* data, DWORD frames) = 0;
    // Frames played since the opening or the last Drop.
    virtual std::uint64_t Position() = 0;
    // Blocks until there may be room again (when `wantRoom`), until frame `frame` may have been played, or until
    // Wake. kNoFrame waits for room or Wake alone.
    virtual void Wait(bool wantRoom, std::uint64_t frame) = 0;
    virtual void Wake() = 0;
    // Forgets the frames not played yet; the position starts again at 0.
    virtual void Drop() = 0;
    // Of `ready` finished headers (in queue order), the positions of those to hand back now, in the order to hand
    // them back. A device hands each back as it finishes.
    virtual std::vector<std::size_t> HandBackOrder(std::size_t ready) { return InQueueOrder(ready); }

    static constexpr std::uint64_t kNoFrame = UINT64_MAX;
};

// An open capture device, driven the same way.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;

    // Recording starts and stops; frames recorded and not read when it stops are dropped.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Whether the next header may be added; an error refuses it.
    virtual MMRESULT AcceptAdd() { return MMSYSERR_NOERROR; }
    // Moves up to `frames` recorded frames into `data` without blocking: their count, 0 when none waits, or -1 after
    // a failure the stream cannot recover from.
    virtual long Read(BYTE* data, DWORD frames) = 0;
    // Blocks until `frames` frames may be waiting (0: until Wake alone), or until Wake.
    virtual void Wait(DWORD frames) = 0;
    virtual void Wake() = 0;
    virtual std::vector<std::size_t> HandBackOrder(std::size_t ready) { return InQueueOrder(ready); }
};

// One sound system: lists its devices and opens them. A backend lives as long as the process.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    virtual std::vector<AudioDeviceEntry> ListDevices(AudioFlow flow) = 0;
    // The device the wave mapper opens; empty when this system has none.
    virtual std::string DefaultDevice(AudioFlow flow) = 0;
    // The WAVE_FORMAT_* bits of the standard formats the device takes; 0 when it cannot tell.
    virtual DWORD Formats(AudioFlow flow, const std::string& name) = 0;
    // MMSYSERR_NOERROR with the stream, WAVERR_BADFORMAT when the device does not take the format, another error when
    // it cannot be opened at all.
    virtual MMRESULT OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                                  std::unique_ptr<IPlaybackStream>& stream) = 0;
    virtual MMRESULT OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                                 std::unique_ptr<ICaptureStream>& stream) = 0;
};

}  // namespace plat
