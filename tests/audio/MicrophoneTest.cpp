/*
 * Checks microphone capture from the size and numbering of its buffers up to recovery from device
 * failures. The first tests call the size calculation, the number comparison and the header ring
 * directly. The others run the whole microphone on the null device: a test queues input or scripts
 * a fault, sets the device, starts capture and lets virtual time pass. It then compares what the
 * destination collected with the input, and often the count of openings and the log lines as well.
 * As nothing is recorded until time is run, input and faults have to be in place before the run
 * that should meet them.
 */
#include <gtest/gtest.h>

#include "audio/CaptureHeaderRing.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/PcmSamples.h"
#include "platform/audio/WaveFormatRecord.h"
#include "tests/audio/MicrophoneFixture.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/AudioSignals.h"

namespace {

using test::CountingSamples;

// A size beyond the end gives all the bytes instead of reading past them.
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))};
}

// The minimum is applied before the rounding to frames. In the last case 1000 Hz at 3 bytes gives
// 60 bytes for a fiftieth of a second; that is raised to 128 and then to 43 frames, 129 bytes.
TEST(CaptureBufferSize, IsAFractionOfASecondOfAtLeast128BytesInWholeFrames) {
    const struct {
        plat::WAVEFORMATEX format;
        unsigned buffersPerSecond;
        std::uint32_t size;
    } cases[] = {
        {plat::MakePcmFormat(16, 1, 32000), 10, 6400},  // 100 ms
        {plat::MakePcmFormat(16, 2, 44100), 50, 3528},
        {plat::MakePcmFormat(16, 1, 11025), 50, 442},  // 441 bytes rounded up to whole frames
        {plat::MakePcmFormat(8, 1, 5000), 50, 128},    // 100 bytes
        {plat::MakePcmFormat(24, 1, 1000), 50, 129},   // 128 rounded up to whole frames of 3 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAudioSourceMicWin32::GetBufferSize(c.format, c.buffersPerSecond), c.size)
            << c.format.nSamplesPerSec << " Hz, " << c.buffersPerSecond << " per second";
    }
}

// The highest number in use is 0xFFFFFFFE, so 0 follows it directly. From 0xFFFFFFCD to 50 is 100
// steps, which still counts as a wrap; one step more at either end is 101, and the plain
// comparison decides. Equal numbers are not before each other.
TEST(CaptureSequence, NumbersWrapFromJustBelowTheEndToZero) {
    const struct {
        std::uint32_t first;
        std::uint32_t second;
        bool before;
    } cases[] = {
        {0, 1, true},
        {1, 0, false},
        {0xFFFFFFFE, 0, true},
        {0, 0xFFFFFFFE, false},
        {0xFFFFFFCD, 50, true},
        {50, 0xFFFFFFCD, false},
        {0xFFFFFFCC, 50, false},  // too far apart to be one ring's numbers: plain order
        {0xFFFFFFCD, 51, false},
        {7, 7, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(audio::IsRecordedBefore(c.first, c.second), c.before) << std::hex << c.first << " " << c.second;
    }
}

// Four headers numbered from 0xFFFFFFFD take two numbers before the wrap and two after it.
// 0xFFFFFFFF is skipped, and the next number to give is then 2.
TEST(CaptureSequence, NeverGivesTheLastNumber) {
    CaptureHeaderRing ring;
    ring.Allocate(4, 128);
    ring.Restart(0xFFFFFFFD);
    ring.NumberAll();
    const std::uint32_t expected[] = {0xFFFFFFFD, 0xFFFFFFFE, 0, 1};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(ring[i].dwUser, expected[i]) << i;
    }
    EXPECT_EQ(ring.NextNumber(), 2u);
}

// Adds nothing to the fixture; it gives the tests below their suite name.
class Microphone : public test::MicrophoneFixture {};

TEST_F(Microphone, RecordsTheInputInBuffersOfOnePacketInTheRequestedFormat) {
    // One second at 16 kHz: 32000 bytes, which at ten buffers per second arrive as ten buffers of
    // 3200.
    const std::vector<std::uint8_t> input = CountingSamples(16000);
    plat::NullAudio::Instance().QueueInput(input);
    m_mic->SetDevice({}, 10);
    ASSERT_TRUE(m_mic->Start(m_destination, &kWide));
    EXPECT_TRUE(m_mic->IsOpen());
    Run(1000);

    EXPECT_EQ(m_destination->Sizes(), std::vector<std::uint32_t>(10, 3200));
    EXPECT_EQ(m_destination->Bytes(), Prefix(input, 32000));
    EXPECT_EQ(m_destination->Formats().front(), kWide);
    EXPECT_EQ(m_mic->GetFormat(), kWide);
    // The id is -1 printed as an unsigned number, from the default device record passed to
    // SetDevice.
    EXPECT_EQ(Logged(L"Audio device parameters: id 4294967295, formats 0x000FFFFF, channels 2, number of buffers 10, "
                     L"number of devices 1",
                     kLogInfo),
              1u);
    EXPECT_EQ(Logged(L"Support mono: true, support stereo: true, support 16bps: true", kLogInfo), 1u);
}

// With the device handing back two headers at a time, the later one first, the ring's order and the recording
// order part after the first pairs; across the wrap of the numbers too. The numbers given at the opening go to the
// empty headers of the first pass: from 0xFFFFFFF7, the first five recorded are 0xFFFFFFFC to 0xFFFFFFFE, 0 and 1,
// and 0xFFFFFFFE and 0 come back together.
TEST_F(Microphone, HeadersHandedBackOutOfOrderArriveInRecordingOrder) {
    const struct {
        const char* name;
        std::uint32_t firstNumber;
    } cases[] = {
        {"from 0", 0},
        {"across the wrap", 0xFFFFFFF7},
    };
    for (const auto& c : cases) {
        // The cases share one microphone and one null device, so the script and input of the last
        // case must go before the next is set up.
        ClearDevices();
        m_destination = std::make_shared<test::CollectingFilter>();
        plat::NullAudio::Instance().HandBackTogether({1, 0});
        // Four seconds of input for a run of three, so the queue does not run dry. No sample value
        // repeats within these 32000 frames, so two swapped buffers would show in the comparison.
        const std::vector<std::uint8_t> input = CountingSamples(8000 * 4);
        plat::NullAudio::Instance().QueueInput(input);
        // Set before Start, because the headers get their numbers when the device is opened.
        m_mic->SetFirstSequenceNumber(c.firstNumber);
        m_mic->SetDevice({}, 5);
        ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow)) << c.name;
        Run(3000);
        m_mic->Stop();

        // Three seconds at five buffers per second make 15; as headers come back in pairs, the
        // last one may still be waiting for its partner.
        EXPECT_GE(m_destination->Buffers(), 14u) << c.name;
        const std::vector<std::uint8_t> received = m_destination->Bytes();
        EXPECT_EQ(received, Prefix(input, received.size())) << c.name;
    }
}

TEST_F(Microphone, BuffersPerSecondAreClampedToFiveToFifty) {
    // At 16000 bytes per second, five buffers give 3200 bytes each and fifty give 320. The
    // settings 4 and 60 must give the same sizes as the limits next to them.
    const struct {
        int set;
        std::uint32_t bufferSize;  // at 8000 Hz 16-bit mono
    } cases[] = {{4, 3200}, {5, 3200}, {50, 320}, {60, 320}};
    for (const auto& c : cases) {
        // A fresh destination for each case, so that the first size seen belongs to this opening
        // and not to the one before.
        m_destination = std::make_shared<test::CollectingFilter>();
        m_mic->SetDevice({}, c.set);
        ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow)) << c.set;
        // Long enough for two buffers even at the slowest rate, where one lasts 200 ms.
        Run(400);
        m_mic->Stop();
        ASSERT_FALSE(m_destination->Sizes().empty()) << c.set;
        EXPECT_EQ(m_destination->Sizes().front(), c.bufferSize) << c.set;
    }
}

TEST_F(Microphone, StartInTheOpenFormatKeepsTheDeviceAndAnotherFormatReopensIt) {
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    Run(100);
    // The second Start comes while the device is open in the same format, so the count of openings
    // stays at one.
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    EXPECT_EQ(CaptureOpenings(), 1u);
    ASSERT_TRUE(m_mic->Start(m_destination, &kWide));
    EXPECT_EQ(CaptureOpenings(), 2u);
    EXPECT_EQ(m_mic->GetFormat(), kWide);
}

TEST_F(Microphone, ANewBufferCountAloneAppliesAtTheNextStartAndAnotherDeviceReopensAtOnce) {
    m_mic->SetDevice({}, 10);
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    // The device is the same and only the count differs, so the running capture keeps its
    // 1600-byte buffers, a tenth of a second each. The 320-byte ones appear only after the Stop
    // and Start below.
    m_mic->SetDevice({}, 50);
    EXPECT_EQ(CaptureOpenings(), 1u);
    Run(200);
    EXPECT_EQ(m_destination->Sizes().front(), 1600u);

    m_mic->Stop();
    m_destination = std::make_shared<test::CollectingFilter>();
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    Run(100);
    EXPECT_EQ(m_destination->Sizes().front(), 320u);

    // This record names a device where the earlier ones were default, which is enough to reopen
    // without a Start: the third opening after the two Starts.
    m_mic->SetDevice({0, L"talvik-null", L"Null device", -1}, 50);
    EXPECT_EQ(CaptureOpenings(), 3u);
    EXPECT_TRUE(m_mic->IsOpen());
}

// The tone keeps its frequency and level through the conversion from 44.1 kHz stereo.
TEST_F(Microphone, ARefusedOrForcedFormatRecordsAtCdFormatAndArrivesResampled) {
    const struct {
        const char* name;
        bool refused;
        bool forced;
    } cases[] = {
        {"refused by the device", true, false},
        {"forced by the setting", false, true},
    };
    const plat::WAVEFORMATEX cd = plat::MakePcmFormat(16, 2, 44100);
    const std::vector<float> tone = test::Sine(440, 0.5, 44100, 44100);
    for (const auto& c : cases) {
        ClearDevices();
        m_destination = std::make_shared<test::CollectingFilter>();
        // A rate of 0 is the fixture's initial value and lifts the refusal of the first case, so
        // the second case tests the setting alone.
        RefuseRate(c.refused ? 16000 : 0);
        m_settings->SetForceCDFmt(c.forced);
        // The input is encoded in the CD format because that is what the device records in both
        // cases; the conversion to 16 kHz mono comes after it.
        plat::NullAudio::Instance().QueueInput(test::EncodeFrames(tone, *plat::DescribePcm(cd)));
        m_mic->SetDevice({}, 10);
        ASSERT_TRUE(m_mic->Start(m_destination, &kWide)) << c.name;
        Run(1000);
        m_mic->Stop();

        // The destination is told the requested format, not the one the device was opened in.
        EXPECT_EQ(m_destination->Formats().front(), kWide) << c.name;
        const std::vector<std::uint8_t> received = m_destination->Bytes();
        const std::vector<float> values = test::Middle(
            test::DecodeChannel(received.data(), received.size(), *plat::DescribePcm(kWide.ToWaveFormat())), 800, 800);
        EXPECT_NEAR(test::EstimateFrequency(values, 16000), 440, 1) << c.name;
        EXPECT_NEAR(test::RmsDb(values), test::RmsDb(tone), 0.5) << c.name;
        // The log is not cleared between the cases, so the expected count is the position of the
        // case: 1 after the first, 2 after the second. The forced format writes the same retry
        // line as the refused one.
        EXPECT_EQ(Logged(L"Retrying waveInOpen(44100,16,2)", kLogError), static_cast<std::size_t>(&c - cases + 1))
            << c.name;
    }
}

TEST_F(Microphone, AFailedRequeueReopensTheDeviceOnceAndCaptureGoesOn) {
    const std::vector<std::uint8_t> input = CountingSamples(8000 * 2);
    plat::NullAudio::Instance().QueueInput(input);
    m_mic->SetDevice({}, 10);
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    Run(300);
    // Armed while capture is running, so that a header going back to the device fails and not one
    // of those handed over at the opening.
    plat::NullAudio::Instance().FailAdds(1);
    Run(700);

    EXPECT_EQ(CaptureOpenings(), 2u);
    EXPECT_TRUE(m_mic->IsOpen());
    // 1600 bytes are 100 ms at 8 kHz in 16-bit mono. Exactly one such line and one restart line
    // show that a single failure is not retried over and over.
    EXPECT_EQ(Logged(L"Failed waveInAddBuffer(0,1600), result 0x00000001", kLogError), 1u);
    EXPECT_EQ(Logged(L"Capture device restart=>1, 0x00000000", kLogInfo), 1u);
    const std::size_t buffers = m_destination->Buffers();
    Run(500);
    // 500 ms at ten buffers per second must bring exactly five more, so the reopened device runs
    // at the full rate with no buffer lost or doubled.
    EXPECT_EQ(m_destination->Buffers(), buffers + 5);
    // A recovery that succeeds stays hidden: the messages go on and the client hears of no error.
    EXPECT_EQ(m_traffic->stops, 0);
    EXPECT_EQ(m_client.Calls("OnMicError"), 0u);
}

TEST_F(Microphone, AFailedReopeningStopsCaptureEndsTheOutgoingMessagesAndReportsAMicrophoneError) {
    // The first opening, number 0, succeeds; the one made to recover gets MMSYSERR_ALLOCATED,
    // which is the result 4 in the log line below.
    RefuseOpenings(1, plat::MMSYSERR_ALLOCATED);
    m_mic->SetDevice({}, 10);
    ASSERT_TRUE(m_mic->Start(m_destination, &kNarrow));
    Run(300);
    plat::NullAudio::Instance().FailAdds(1);
    Run(300);

    EXPECT_FALSE(m_mic->IsOpen());
    EXPECT_EQ(Logged(L"FAILURE: waveInOpen(8000,16,1) returned 0x00000004, unable to continue", kLogError), 1u);
    EXPECT_EQ(Logged(L"Capture device restart=>0", kLogError), 1u);
    EXPECT_EQ(Logged(L"Capture device has failed to recover", kLogError), 1u);
    EXPECT_EQ(m_traffic->stops, 1);
    EXPECT_EQ(m_traffic->errorsReportedBefore, 0u);
    // Asserted, because the arguments of the last call are read next and exist only if there was a
    // call.
    ASSERT_EQ(m_client.Calls("OnMicError"), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<bool>("OnMicError")), true);
}

// Capture without a destination drops the audio, but the headers go back to the device: once a destination is
// set, the audio of the moment arrives.
TEST_F(Microphone, AudioWithoutADestinationIsDroppedWhileTheHeadersKeepCycling) {
    const std::vector<std::uint8_t> input = CountingSamples(8000 * 3);
    plat::NullAudio::Instance().QueueInput(input);
    m_mic->SetDevice({}, 10);
    // An empty destination is accepted: the device opens and records all the same.
    ASSERT_TRUE(m_mic->Start({}, &kNarrow));
    Run(2000);
    EXPECT_TRUE(m_mic->IsOpen());
    EXPECT_FALSE(m_mic->GetDestination());

    m_mic->SetDestination(m_destination);
    Run(500);
    EXPECT_EQ(m_destination->Buffers(), 5u);
    const std::vector<std::uint8_t> received = m_destination->Bytes();
    // Two seconds at 16000 bytes per second were dropped, so the first byte to arrive is number
    // 32000. The next 500 ms bring 8000 bytes in five buffers.
    const std::vector<std::uint8_t> expected(input.begin() + 32000, input.begin() + 40000);
    EXPECT_EQ(received, expected);
}

// Formats of no bytes, and formats whose frames or byte rate do not fit a device's format record, are refused
// before any device is asked.
TEST_F(Microphone, AFormatNoDeviceCanTakeIsRefusedWithTheLogLine) {
    // The format lists bits, channels and rate, while the log line gives rate, bits, channels and
    // bytes per second. Four bits make less than a byte, so the frame size and the byte rate are
    // 0. 70000 channels do not fit the 16-bit channel field, though the byte rate of 1120000000
    // fits in 32 bits. In the last case 4294967295 frames of 4 bytes give 17179869180, which a
    // 32-bit rate cannot hold.
    const struct {
        CAudioFormat format;
        const wchar_t* line;
    } cases[] = {
        {{16, 1, 0}, L"invalid format (0,16,1,0)"},
        {{0, 1, 8000}, L"invalid format (8000,0,1,0)"},
        {{16, 0, 8000}, L"invalid format (8000,16,0,0)"},
        {{4, 1, 8000}, L"invalid format (8000,4,1,0)"},
        {{16, 70000, 8000}, L"invalid format (8000,16,70000,1120000000)"},
        {{16, 2, 0xFFFFFFFF}, L"invalid format (4294967295,16,2,17179869180)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(m_mic->Start(m_destination, &c.format)) << c.format.channels;
        EXPECT_FALSE(m_mic->IsOpen());
        // The lines all differ, so a count of one holds for each case even though the log keeps
        // those before it.
        EXPECT_EQ(Logged(std::wstring(L"Failed to open audio device, ") + c.line, kLogError), 1u) << c.format.channels;
    }
    EXPECT_EQ(CaptureOpenings(), 0u);
}

}  // namespace
