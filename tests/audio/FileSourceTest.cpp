#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/CAudioSourceFileWin32.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/CollectingFilter.h"
#include "tests/audio/MicrophoneFixture.h"
#include "tests/audio/SoundFiles.h"
#include "tests/audio/SpeakerFixture.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr std::uint32_t kFileSourceRate = 8000;
constexpr std::uint32_t kBytesPerMs = kFileSourceRate * 2 / 1000;

// Holds every buffer pushed into it until the test lets it go; says when it is gone, which the thread that holds it
// last makes so only after its last log line.
class BlockingFilter : public test::CollectingFilter {
public:
    explicit BlockingFilter(std::shared_ptr<std::atomic<bool>> gone)
        : m_release(plat::CreateEvent(true, false)), m_gone(std::move(gone)) {}
    ~BlockingFilter() override {
        plat::CloseHandle(m_release);
        m_gone->store(true);
    }

    void ProcessBuffer(AudioBufferDesc buffer) override {
        CollectingFilter::ProcessBuffer(buffer);
        plat::WaitForSingleObject(m_release, plat::INFINITE);
    }
    void Release() { plat::SetEvent(m_release); }

private:
    plat::HANDLE m_release;
    std::shared_ptr<std::atomic<bool>> m_gone;
};

// A file source on the virtual clock that plays 8000 Hz 16-bit mono WAV files of counting samples.
class FileSource : public ::testing::Test {
protected:
    FileSource()
        : m_source(std::make_unique<CAudioSourceFileWin32>(&m_client)),
          m_destination(std::make_shared<test::CollectingFilter>()) {}

    // A file of `ms` of audio; returns its samples.
    std::vector<std::uint8_t> UseFile(std::uint32_t ms) {
        std::vector<std::uint8_t> samples = test::CountingSamples(std::size_t{kFileSourceRate} * ms / 1000);
        const std::filesystem::path path = m_folder / "sound.wav";
        test::WriteFile(path, test::PcmWave(plat::MakePcmFormat(16, 1, kFileSourceRate), samples));
        m_source->SetFile(path.wstring(), 0, 0, 0, false);
        return samples;
    }

    bool Start(const std::shared_ptr<CAudioFilter>& destination) {
        CAudioFormat format;
        const bool started = m_source->Start(destination, format);
        EXPECT_EQ(format, started ? CAudioFormat(16, 1, kFileSourceRate) : CAudioFormat());
        m_startTick = m_clock->TickMs();
        return started;
    }

    // The ticks of the pushes, counted from the start.
    std::vector<std::uint64_t> PushTicks() const {
        std::vector<std::uint64_t> ticks = m_destination->Ticks();
        for (auto& tick : ticks) {
            tick -= m_startTick;
        }
        return ticks;
    }

    void Run(std::uint64_t ms) { ASSERT_TRUE(test::RunFor(*m_clock, ms)); }

    test::TempFolder m_folder;
    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    std::unique_ptr<CAudioSourceFileWin32> m_source;
    std::shared_ptr<test::CollectingFilter> m_destination;
    std::uint64_t m_startTick = 0;
};

// Each block is pushed one cycle after it was read, a cycle every 100 ms while the lead is short of 3 s; the
// thread ends at the cycle that reads nothing.
TEST_F(FileSource, OnePointTwoSecondsAtTwoHundredMsArePushedAsSixBuffersAndFinishAfterTheSixth) {
    const std::vector<std::uint8_t> samples = UseFile(1200);
    ASSERT_TRUE(Start(m_destination));
    Run(499);
    EXPECT_FALSE(m_source->IsFinished());
    Run(1);
    EXPECT_TRUE(test::Eventually([&] { return m_source->IsFinished(); }));

    EXPECT_EQ(PushTicks(), (std::vector<std::uint64_t>{0, 100, 200, 300, 400, 500}));
    EXPECT_EQ(m_destination->Sizes(), std::vector<std::uint32_t>(6, 200 * kBytesPerMs));
    EXPECT_EQ(m_destination->Bytes(), samples);
    EXPECT_TRUE(m_source->IsOpen());
}

// The last block is 60 ms: shorter than the wait of 100 ms, it shortens it to 60 / 2 + 10.
TEST_F(FileSource, ABlockShorterThanTheWaitShortensItToFortyMs) {
    UseFile(1260);
    ASSERT_TRUE(Start(m_destination));
    Run(539);
    EXPECT_FALSE(m_source->IsFinished());
    Run(1);
    EXPECT_TRUE(test::Eventually([&] { return m_source->IsFinished(); }));
    EXPECT_EQ(PushTicks(), (std::vector<std::uint64_t>{0, 100, 200, 300, 400, 500, 540}));
    EXPECT_EQ(m_destination->Sizes().back(), 60 * kBytesPerMs);
}

// A file whose data is less than one frame holds no audio.
TEST_F(FileSource, AStreamWithoutAudioGivesOneEmptyBuffer) {
    const std::filesystem::path path = m_folder / "empty.wav";
    test::WriteFile(path, test::PcmWave(plat::MakePcmFormat(16, 1, kFileSourceRate), {0x01}));
    m_source->SetFile(path.wstring(), 0, 0, 0, false);
    ASSERT_TRUE(Start(m_destination));
    EXPECT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_source->IsFinished(); }, 1000));
    EXPECT_EQ(m_destination->Sizes(), std::vector<std::uint32_t>{0});
}

// Held for 10 s, nothing goes; released, the lead is measured from the release: 3 s ahead of it at two blocks a
// cycle's time, then in step with the clock, as for a source never held (35 buffers in 4 s).
TEST_F(FileSource, WhileHeldNothingIsPushedAndTheLeadCountsFromTheRelease) {
    UseFile(12000);
    m_source->SetWaitForRelease(true);
    ASSERT_TRUE(Start(m_destination));
    Run(10000);
    EXPECT_EQ(m_destination->Buffers(), 0u);

    m_source->SetReleased(true);
    Run(4000);
    EXPECT_EQ(m_destination->Buffers(), 35u);
}

TEST_F(FileSource, PlayIntoFiveSecondsOfATwelveSecondFilePushesTheFirstFiveSecondBlockOnly) {
    const std::vector<std::uint8_t> samples = UseFile(12000);
    const auto callback = std::make_shared<test::PlayedRecorder>();
    EXPECT_TRUE(m_source->PlayInto(5, m_destination, callback));
    EXPECT_EQ(m_destination->Bytes(), std::vector<std::uint8_t>(samples.begin(), samples.begin() + 5000 * kBytesPerMs));
    EXPECT_EQ(m_destination->Buffers(), 1u);
    EXPECT_EQ(m_destination->Callbacks().front(), callback);
    EXPECT_FALSE(m_source->PlayInto(5, nullptr, callback));
}

TEST_F(FileSource, AFileThatCannotBeOpenedFailsWithTheReason) {
    m_source->SetFile((m_folder / "missing.wav").wstring(), 0, 0, 0, false);
    EXPECT_FALSE(Start(m_destination));
    EXPECT_EQ(m_source->GetError(), "can't fetch audio from the file '" + (m_folder / "missing.wav").string() + "'");
    EXPECT_FALSE(m_source->IsOpen());
    EXPECT_FALSE(m_source->PlayInto(5, m_destination, nullptr));
}

// The failed start leaves the held thread running and the earlier destination in place.
TEST_F(FileSource, AnEmptyFileNameFailsWithoutTouchingTheDestinationOrTheThread) {
    UseFile(2000);
    m_source->SetWaitForRelease(true);
    ASSERT_TRUE(Start(m_destination));
    Run(100);
    m_source->SetFile(L"", 0, 0, 0, false);
    const auto other = std::make_shared<test::CollectingFilter>();
    EXPECT_FALSE(Start(other));
    EXPECT_EQ(m_source->GetError(), "empty file name");

    m_source->Fetch();
    EXPECT_EQ(m_destination->Buffers(), 1u);
    EXPECT_EQ(other->Buffers(), 0u);
    m_source->SetReleased(true);
    Run(100);
    EXPECT_FALSE(m_source->IsFinished());
    EXPECT_GT(m_destination->Buffers(), 1u);
    EXPECT_EQ(other->Buffers(), 0u);
}

// A fetch thread stuck in its destination past Stop's 2000 ms outlives the source; when it goes on it reads only
// what it shares with the source, and ends at the stop it was given.
TEST_F(FileSource, AThreadStillRunningAfterStopGaveUpNeverTouchesTheDestroyedSource) {
    UseFile(2000);
    const auto gone = std::make_shared<std::atomic<bool>>(false);
    auto blocking = std::make_shared<BlockingFilter>(gone);
    ASSERT_TRUE(Start(blocking));
    ASSERT_TRUE(test::Eventually([&] { return blocking->Buffers() == 1; }));
    {
        auto stop = test::CallOnLayerThread([&] { m_source->Stop(); });
        ASSERT_TRUE(test::RunUntilReturned(*m_clock, stop));
    }
    EXPECT_FALSE(m_source->IsOpen());
    m_source.reset();

    blocking->Release();
    blocking.reset();
    // An atomic that the filter's end sets, rather than the weak pointer's count, which orders nothing: the client
    // and its log go with the fixture only after the thread's last line.
    EXPECT_TRUE(test::Eventually([&] { return gone->load(); }));
}

}  // namespace
