/*
 * Sets up a microphone source on the null audio system, with fake traffic, settings and a
 * collecting destination, so that tests decide which device openings succeed. The open rule reads
 * the fixture's members at each opening, so RefuseOpenings and RefuseRate take effect without
 * installing it again. The source is built last and destroyed first.
 */
#include "tests/audio/MicrophoneFixture.h"

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/NullAudio.h"
#include "tests/support/VirtualTime.h"

namespace test {

MicrophoneFixture::MicrophoneFixture()
    : m_systems({"null"}),
      m_settings(std::make_shared<CUserSettingsWin32>(nullptr, L"", L"")),
      m_traffic(std::make_shared<FakeMessageTraffic>(&m_client)),
      m_destination(std::make_shared<CollectingFilter>()) {
    m_client.SetResult("GetSettings", m_settings);
    InstallOpenRule();
    m_mic = std::make_unique<CAudioSourceMicWin32>(&m_client, m_traffic);
}

MicrophoneFixture::~MicrophoneFixture() {
    m_mic.reset();
}

void MicrophoneFixture::InstallOpenRule() {
    plat::NullAudio::Instance().SetOpenResult([this](plat::AudioFlow flow, const plat::WAVEFORMATEX& format) {
        // Playback always opens and is not counted.
        if (flow != plat::AudioFlow::Capture) {
            return plat::MMSYSERR_NOERROR;
        }
        // A refused rate returns before the counter, so it uses up none of the allowed openings.
        if (format.nSamplesPerSec == m_refusedRate) {
            return plat::WAVERR_BADFORMAT;
        }
        // With 2 allowed, openings 0 and 1 succeed and later ones get the refusal. The count runs
        // on from earlier openings, because RefuseOpenings does not reset it.
        return m_openings++ < m_allowedOpenings ? plat::MMSYSERR_NOERROR : m_refusal.load();
    });
}

void MicrophoneFixture::ClearDevices() {
    plat::NullAudio::Instance().Clear();
    InstallOpenRule();
}

void MicrophoneFixture::RefuseOpenings(std::size_t allowed, plat::MMRESULT result) {
    // The result is stored before the limit that brings it into use.
    m_refusal = result;
    m_allowedOpenings = allowed;
}

void MicrophoneFixture::RefuseRate(std::uint32_t refusedRate) {
    m_refusedRate = refusedRate;
}

void MicrophoneFixture::Run(std::uint64_t ms) {
    ASSERT_TRUE(RunFor(*m_clock, ms));
}

std::size_t MicrophoneFixture::Logged(const std::wstring& text, int level) {
    std::size_t count = 0;
    for (const auto& entry : m_client.Log().Entries()) {
        count += entry.level == level && entry.line.find(text) != std::wstring::npos ? 1 : 0;
    }
    return count;
}

std::vector<std::uint8_t> CountingSamples(std::size_t frames, unsigned channels, std::int16_t first) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frames * channels * 2);
    // Counting in an unsigned type lets the value wrap, so 32767 is followed by -32768 when read
    // as a signed sample.
    auto value = static_cast<std::uint16_t>(first);
    for (std::size_t i = 0; i < frames; ++i, ++value) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            // Low byte first, and the same value in every channel of a frame.
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return bytes;
}

}  // namespace test
