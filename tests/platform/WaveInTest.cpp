/*
 * Tests recording through the waveIn calls from the null capture device, which delivers queued
 * input and then silence. The fixture opens the device with an event, and headers are prepared and
 * queued through Add before waveInStart. Tests then step a virtual clock and check which headers
 * are done and how many bytes each holds. The input, the grouped hand-back and the refusals are
 * scripted on the shared NullAudio instance before the device is opened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/NullAudio.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveIn.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// The device writes straight into bytes through lpData, so the object must stay at its address and
// keep its size while queued. The 0xEE fill tells untouched bytes from both kinds of silence
// tested here, 0 and 0x80.
struct WaveInTestHeader {
    explicit WaveInTestHeader(std::size_t size) : bytes(size, 0xEE) {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(size);
    }
    bool Done() const { return (header.dwFlags & WHDR_DONE) != 0; }
    std::vector<BYTE> Recorded() const { return {bytes.begin(), bytes.begin() + header.dwBytesRecorded}; }

    std::vector<BYTE> bytes;
    WAVEHDR header;
};

// The null capture device on a virtual clock, opened with an event in `format`.
class NullWaveIn : public ::testing::Test {
protected:
    NullWaveIn() : m_systems({"null"}), m_event(CreateEvent(false, false)) {}
    ~NullWaveIn() override {
        // Reset comes first because closing is refused while headers are queued, and the event
        // goes last because the open device may still signal it. Headers are locals of the tests
        // and are gone by now, so a test must get them back itself before it ends.
        if (m_handle != nullptr) {
            waveInReset(m_handle);
            waveInClose(m_handle);
        }
        CloseHandle(m_event);
    }

    void Open(const WAVEFORMATEX& format) {
        ASSERT_EQ(waveInOpen(&m_handle, 0, &format, reinterpret_cast<DWORD_PTR>(m_event), 0, CALLBACK_EVENT),
                  MMSYSERR_NOERROR);
    }
    void Add(WaveInTestHeader& header) {
        ASSERT_EQ(waveInPrepareHeader(m_handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(m_handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    test::ScopedAudioSystems m_systems;
    ScopedVirtualClock m_clock;
    HANDLE m_event;
    HWAVEIN m_handle = nullptr;
};

TEST_F(NullWaveIn, RecordsTheQueuedInputThenSilenceAtTheFormatsPace) {
    NullAudio::Instance().QueueInput({1, 2, 3, 4, 5, 6});
    Open(MakePcmFormat(16, 1, 8000));
    // 160 bytes at 16000 bytes per second last 10 ms, the time expected for each header below.
    WaveInTestHeader first(160);
    WaveInTestHeader second(160);
    Add(first);
    Add(second);
    ASSERT_EQ(waveInStart(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return first.Done(); }, 10));
    // A timeout of 0 only polls: the event must already be signalled by the returned header.
    EXPECT_EQ(WaitForSingleObject(m_event, 0), WAIT_OBJECT_0);
    std::vector<BYTE> expected(160, 0);
    std::copy_n(std::vector<BYTE>{1, 2, 3, 4, 5, 6}.begin(), 6, expected.begin());
    EXPECT_EQ(first.Recorded(), expected);
    EXPECT_FALSE(second.Done());
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return second.Done(); }, 10));
    EXPECT_EQ(second.Recorded(), std::vector<BYTE>(160, 0));
}

TEST_F(NullWaveIn, SilenceOfEightBitSamplesIsTheMiddleValue) {
    Open(MakePcmFormat(8, 2, 8000));
    WaveInTestHeader header(160);
    Add(header);
    ASSERT_EQ(waveInStart(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return header.Done(); }, 10));
    // 8-bit samples are unsigned, so silence is 0x80 and not 0. 8-bit stereo at 8 kHz also runs at
    // 16000 bytes per second, which keeps the 10 ms.
    EXPECT_EQ(header.Recorded(), std::vector<BYTE>(160, 0x80));
}

TEST_F(NullWaveIn, StopReturnsThePartlyFilledHeaderAndResetTheRest) {
    Open(MakePcmFormat(16, 1, 8000));
    WaveInTestHeader first(160);
    WaveInTestHeader second(160);
    Add(first);
    Add(second);
    ASSERT_EQ(waveInStart(m_handle), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    // 4 ms at 16 bytes per ms give the 64 bytes expected in the first header.
    m_clock->Advance(4);
    ASSERT_EQ(waveInStop(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(first.Done());
    EXPECT_EQ(first.header.dwBytesRecorded, 64u);
    EXPECT_FALSE(second.Done());
    // Stopping keeps the second header in the queue, so the close is refused and the handle stays
    // valid for the reset, which returns that header with nothing recorded.
    EXPECT_EQ(waveInClose(m_handle), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(second.Done());
    EXPECT_EQ(second.header.dwBytesRecorded, 0u);
}

// Finished headers handed back together, in an order of the device's own, all come back full.
TEST_F(NullWaveIn, HeadersHandedBackTogetherComeBackFull) {
    NullAudio::Instance().HandBackTogether({2, 0, 1});
    Open(MakePcmFormat(16, 1, 8000));
    // Held by pointer, since growth of the vector would otherwise move headers that are already
    // queued.
    std::vector<std::unique_ptr<WaveInTestHeader>> headers;
    for (int i = 0; i < 3; ++i) {
        headers.push_back(std::make_unique<WaveInTestHeader>(80));
        Add(*headers.back());
    }
    ASSERT_EQ(waveInStart(m_handle), MMSYSERR_NOERROR);
    const auto allDone = [&] { return headers[0]->Done() && headers[1]->Done() && headers[2]->Done(); };
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_clock->Advance(10);
    // Waiting again lets the device act on the step first, so the check below does not pass merely
    // because it had not run yet. At 10 ms two of the three 5 ms headers are full, but the group
    // is not complete.
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_FALSE(headers[0]->Done());
    EXPECT_TRUE(test::HoldsOnlyAfter(*m_clock, allDone, 5));
    for (const auto& header : headers) {
        EXPECT_EQ(header->header.dwBytesRecorded, 80u);
    }
}

// A refused addition leaves the header with the caller, unqueued; the next one is taken again.
TEST_F(NullWaveIn, AScriptedRefusalOfAnAdditionLeavesTheHeaderOutOfTheQueue) {
    NullAudio::Instance().FailAdds(1);
    Open(MakePcmFormat(16, 1, 8000));
    WaveInTestHeader refused(80);
    ASSERT_EQ(waveInPrepareHeader(m_handle, &refused.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Called directly because Add asserts success.
    EXPECT_EQ(waveInAddBuffer(m_handle, &refused.header, sizeof(WAVEHDR)), MMSYSERR_ERROR);
    EXPECT_EQ(refused.header.dwFlags & WHDR_INQUEUE, 0u);
    // The close succeeds without a reset, which shows that nothing was queued.
    EXPECT_EQ(waveInClose(m_handle), MMSYSERR_NOERROR);
    // Cleared so that the destructor does not close the same handle again.
    m_handle = nullptr;

    Open(MakePcmFormat(16, 1, 8000));
    WaveInTestHeader taken(80);
    Add(taken);
    ASSERT_EQ(waveInStart(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return taken.Done(); }, 5));
}

}  // namespace
