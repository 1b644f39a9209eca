#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AlsaDevices.h"
#include "platform/audio/SoundSystemLog.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/kernel/Sync.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

// libasound on the real clock, through its "null" PCM, which takes and gives samples at once: nothing here depends
// on timing. Where libasound cannot open that PCM the tests are skipped.

namespace {

using namespace plat;

struct TestHeader {
    explicit TestHeader(std::size_t size) : bytes(size, 0xEE) {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(size);
    }
    bool Done() const { return (header.dwFlags & WHDR_DONE) != 0; }

    std::vector<BYTE> bytes;
    WAVEHDR header;
};

// The index of ALSA's "null" PCM among the devices that `count` lists; none when it is not listed.
template <class Message>
std::optional<UINT> IndexOfNull(UINT count, Message message) {
    for (UINT i = 0; i < count; ++i) {
        wchar_t id[64] = {};
        if (message(i, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id), sizeof id) == MMSYSERR_NOERROR &&
            std::wstring(id) == L"null") {
            return i;
        }
    }
    return std::nullopt;
}

class AlsaNullPcm : public ::testing::Test {
protected:
    AlsaNullPcm() : m_systems({"alsa"}), m_event(CreateEvent(false, false)) {}
    ~AlsaNullPcm() override { CloseHandle(m_event); }

    test::ScopedAudioSystems m_systems;
    HANDLE m_event;
    const WAVEFORMATEX m_format = MakePcmFormat(16, 1, 8000);
};

TEST_F(AlsaNullPcm, CaptureGivesSilentBuffersOfTheRightSize) {
    const std::optional<UINT> index = IndexOfNull(waveInGetNumDevs(), &waveInMessage);
    if (!index) {
        GTEST_SKIP() << "libasound lists no \"null\" capture PCM here";
    }
    HWAVEIN handle = nullptr;
    const MMRESULT opened =
        waveInOpen(&handle, *index, &m_format, reinterpret_cast<DWORD_PTR>(m_event), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        GTEST_SKIP() << "libasound cannot open its \"null\" PCM for capture here (result " << opened << ")";
    }
    TestHeader first(320);
    TestHeader second(320);
    for (TestHeader* header : {&first, &second}) {
        ASSERT_EQ(waveInPrepareHeader(handle, &header->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(handle, &header->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::Eventually([&] { return first.Done() && second.Done(); }));
    for (const TestHeader* header : {&first, &second}) {
        EXPECT_EQ(header->header.dwBytesRecorded, 320u);
        EXPECT_EQ(header->bytes, std::vector<BYTE>(320, 0));
    }
    EXPECT_EQ(waveInReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(handle), MMSYSERR_NOERROR);
}

TEST_F(AlsaNullPcm, PlayedHeadersComeBack) {
    const std::optional<UINT> index = IndexOfNull(waveOutGetNumDevs(), &waveOutMessage);
    if (!index) {
        GTEST_SKIP() << "libasound lists no \"null\" playback PCM here";
    }
    HWAVEOUT handle = nullptr;
    const MMRESULT opened =
        waveOutOpen(&handle, *index, &m_format, reinterpret_cast<DWORD_PTR>(m_event), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        GTEST_SKIP() << "libasound cannot open its \"null\" PCM for playback here (result " << opened << ")";
    }
    TestHeader header(1600);
    ASSERT_EQ(waveOutPrepareHeader(handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::Eventually([&] { return header.Done(); }));
    EXPECT_EQ(WaitForSingleObject(m_event, INFINITE), WAIT_OBJECT_0);
    MMTIME time;
    ASSERT_EQ(waveOutGetPosition(handle, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.u.sample, 800u);
    EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
}

TEST(AlsaDevices, LibasoundErrorsGoToTheSoundSystemLog) {
    std::mutex mutex;
    std::vector<std::wstring> lines;
    SetSoundSystemLog([&](std::wstring_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    AlsaDevices alsa;
    EXPECT_EQ(alsa.Formats(AudioFlow::Render, "no-such-pcm"), 0u);
    SetSoundSystemLog(nullptr);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(L"ALSA lib "), std::wstring::npos);
    EXPECT_NE(lines.back().find(L"no-such-pcm"), std::wstring::npos);
}

}  // namespace
