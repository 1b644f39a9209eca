/*
 * Plays and records without hardware, keeps a log of each playback and lets its user script
 * failures, input and the order of returned headers. The streams inherit their timing from the
 * clocked base classes and reach back into the one NullAudio for everything else. A playback
 * stream knows its log entry by index and changes it through Record; capture streams draw from one
 * shared input queue. The settings, the queue and the log share one mutex. The base classes call
 * Played and the capture's Record with the stream's lock held, so the order is the stream's lock
 * first, then this mutex.
 */
#include "platform/audio/NullAudio.h"

#include <algorithm>

#include "platform/audio/ClockedStreams.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/kernel/Clock.h"

namespace plat {
class NullAudio::Playback final : public ClockedPlaybackStream {
public:
    Playback(NullAudio& owner, const WAVEFORMATEX& format, std::size_t record)
        : ClockedPlaybackStream(format), m_owner(owner), m_record(record), m_blockAlign(format.nBlockAlign) {}

    ~Playback() override {
        // Must come first: Played is overridden in this class and can no longer be reached from
        // the base destructor. It also puts the last played bytes into the log before the closing
        // time.
        Settle();
        m_owner.Record(m_record, [](NullPlayback& playback) { playback.closeTick = GetClock().TickMs(); });
    }

    MMRESULT AcceptWrite() override { return m_owner.TakeWrite(); }

    long Write(const BYTE* data, DWORD frames) override {
        const long taken = ClockedPlaybackStream::Write(data, frames);
        // Counts bytes as soon as they are taken; they join `played` only when the clock has
        // reached them.
        m_owner.Record(m_record, [&](NullPlayback& playback) {
            playback.taken += static_cast<std::size_t>(taken) * m_blockAlign;
        });
        return taken;
    }

    std::uint64_t Position() override {
        m_owner.Record(m_record, [](NullPlayback& playback) { ++playback.positionQueries; });
        return ClockedPlaybackStream::Position();
    }

    std::vector<std::size_t> HandBackOrder(std::size_t ready) override { return m_owner.HandBackOrder(ready); }

private:
    void Played(const BYTE* data, std::size_t size) override {
        m_owner.Record(m_record, [&](NullPlayback& playback) {
            playback.played.insert(playback.played.end(), data, data + size);
        });
    }

    void Dropped() override {
        m_owner.Record(m_record, [](NullPlayback& playback) { ++playback.resets; });
    }

    NullAudio& m_owner;
    std::size_t m_record;
    WORD m_blockAlign;
};

class NullAudio::Capture final : public ClockedCaptureStream {
public:
    Capture(NullAudio& owner, const WAVEFORMATEX& format)
        : ClockedCaptureStream(format), m_owner(owner), m_silence(SilenceByte(format)) {}

    MMRESULT AcceptAdd() override { return m_owner.TakeAdd(); }

    std::vector<std::size_t> HandBackOrder(std::size_t ready) override { return m_owner.HandBackOrder(ready); }

private:
    // Runs under the stream's lock and takes the owner's mutex inside Input.
    void Record(BYTE* data, std::size_t size) override { m_owner.Input(data, size, m_silence); }

    NullAudio& m_owner;
    BYTE m_silence;
};

NullAudio& NullAudio::Instance() {
    // Never deleted, because streams hold a plain reference to it.
    static auto* instance = new NullAudio;
    return *instance;
}

// Returns to the initial behaviour: every open succeeds, all standard formats are reported and
// headers come back in queue order. Streams that are still open are not closed.
void NullAudio::Clear() {
    std::lock_guard lock(m_mutex);
    m_openRule = nullptr;
    m_formats = kEveryStandardFormat;
    m_failingWrites = 0;
    m_failingAdds = 0;
    m_handBackOrder.clear();
    m_input.clear();
    m_playbacks.clear();
}

void NullAudio::SetOpenResult(std::function<MMRESULT(AudioFlow, const WAVEFORMATEX&)> rule) {
    std::lock_guard lock(m_mutex);
    m_openRule = std::move(rule);
}

// Changes only what Formats reports; whether an open succeeds is up to the rule given to
// SetOpenResult.
void NullAudio::SetFormats(DWORD formats) {
    std::lock_guard lock(m_mutex);
    m_formats = formats;
}

// Replaces the remaining count and does not add to it. After FailWrites(2) the next two
// AcceptWrite calls fail, counted over all playback streams, and the third succeeds.
void NullAudio::FailWrites(unsigned count) {
    std::lock_guard lock(m_mutex);
    m_failingWrites = count;
}

void NullAudio::FailAdds(unsigned count) {
    std::lock_guard lock(m_mutex);
    m_failingAdds = count;
}

void NullAudio::HandBackTogether(std::vector<std::size_t> order) {
    std::lock_guard lock(m_mutex);
    m_handBackOrder = std::move(order);
}

void NullAudio::QueueInput(const std::vector<BYTE>& bytes) {
    std::lock_guard lock(m_mutex);
    m_input.insert(m_input.end(), bytes.begin(), bytes.end());
}

std::size_t NullAudio::QueuedInput() const {
    std::lock_guard lock(m_mutex);
    return m_input.size();
}

// Gives a copy made under the lock, so the caller can read it while streams go on playing.
std::vector<NullPlayback> NullAudio::Playbacks() const {
    std::lock_guard lock(m_mutex);
    return m_playbacks;
}

std::vector<AudioDeviceEntry> NullAudio::ListDevices(AudioFlow) {
    return {{kDeviceName, "Null device"}};
}

std::string NullAudio::DefaultDevice(AudioFlow) {
    return kDeviceName;
}

DWORD NullAudio::Formats(AudioFlow, const std::string&) {
    std::lock_guard lock(m_mutex);
    return m_formats;
}

MMRESULT NullAudio::OpenPlayback(const std::string&, const WAVEFORMATEX& format,
                                 std::unique_ptr<IPlaybackStream>& stream) {
    // Asked before the lock below is taken, since OpenResult takes the same mutex; a refused open
    // leaves no log entry.
    if (const MMRESULT result = OpenResult(AudioFlow::Render, format); result != MMSYSERR_NOERROR) {
        return result;
    }
    std::size_t record = 0;
    {
        std::lock_guard lock(m_mutex);
        // The entry's index is the old size. It exists before the stream does, so the stream can
        // log from its first call.
        record = m_playbacks.size();
        NullPlayback playback;
        playback.format = format;
        playback.openTick = GetClock().TickMs();
        m_playbacks.push_back(std::move(playback));
    }
    stream = std::make_unique<Playback>(*this, format, record);
    return MMSYSERR_NOERROR;
}

MMRESULT NullAudio::OpenCapture(const std::string&, const WAVEFORMATEX& format,
                                std::unique_ptr<ICaptureStream>& stream) {
    if (const MMRESULT result = OpenResult(AudioFlow::Capture, format); result != MMSYSERR_NOERROR) {
        return result;
    }
    stream = std::make_unique<Capture>(*this, format);
    return MMSYSERR_NOERROR;
}

MMRESULT NullAudio::OpenResult(AudioFlow flow, const WAVEFORMATEX& format) const {
    std::lock_guard lock(m_mutex);
    // The rule runs with the mutex held, so it must not call back into this object's locking
    // methods.
    return m_openRule ? m_openRule(flow, format) : MMSYSERR_NOERROR;
}

// Uses up one scripted failure; the caller holds the mutex, as TakeWrite and TakeAdd do.
MMRESULT NullAudio::TakeFailure(unsigned& failing) {
    if (failing == 0) {
        return MMSYSERR_NOERROR;
    }
    --failing;
    return MMSYSERR_ERROR;
}

MMRESULT NullAudio::TakeWrite() {
    std::lock_guard lock(m_mutex);
    return TakeFailure(m_failingWrites);
}

MMRESULT NullAudio::TakeAdd() {
    std::lock_guard lock(m_mutex);
    return TakeFailure(m_failingAdds);
}

std::vector<std::size_t> NullAudio::HandBackOrder(std::size_t ready) const {
    std::lock_guard lock(m_mutex);
    if (m_handBackOrder.empty()) {
        return InQueueOrder(ready);
    }
    // With the order {2, 0, 1}, two finished headers give nothing back yet; three or more give
    // back exactly those three, in that order.
    return ready < m_handBackOrder.size() ? std::vector<std::size_t>{} : m_handBackOrder;
}

// Entries are found by index because the vector may move them as it grows. An index past the end
// is ignored, as when Clear has emptied the log under an open stream. `change` runs with the mutex
// held.
void NullAudio::Record(std::size_t playback, const std::function<void(NullPlayback&)>& change) {
    std::lock_guard lock(m_mutex);
    if (playback < m_playbacks.size()) {
        change(m_playbacks[playback]);
    }
}

void NullAudio::Input(BYTE* data, std::size_t size, BYTE silence) {
    std::lock_guard lock(m_mutex);
    // When 10 bytes are wanted and 4 are queued, those 4 are copied and removed and the other 6
    // become silence, so a recording never waits for input.
    const std::size_t queued = std::min(size, m_input.size());
    std::copy_n(m_input.begin(), queued, data);
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(queued));
    std::fill(data + queued, data + size, silence);
}

}  // namespace plat
