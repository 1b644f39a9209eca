/*
 * Sets up a speaker with a recording client and a settings store, and gives tests the helpers to
 * push sound, move the virtual clock and count log lines. Push hands a copy of the bytes to the
 * speaker and returns the recorder that will tell when they have played. Play then lets the time
 * pass in which that happens.
 */
#include "tests/audio/SpeakerFixture.h"

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/PcmSamples.h"
#include "tests/support/AudioSignals.h"

namespace test {

std::vector<std::uint8_t> Tone(const CAudioFormat& format, unsigned ms, double frequency) {
    const plat::PcmLayout layout = *plat::DescribePcm(format.ToWaveFormat());
    // The product is taken in size_t, so a high rate times a long duration does not overflow 32
    // bits. 8000 Hz for 100 ms gives 800 frames.
    return EncodeFrames(Sine(frequency, 0.5, format.sampleRate, std::size_t{format.sampleRate} * ms / 1000), layout);
}

SpeakerFixture::SpeakerFixture(const std::vector<std::string>& systems, unsigned headers)
    : m_systems(systems), m_settings(std::make_shared<CUserSettingsWin32>(nullptr, L"", L"")) {
    // The settings go in before the speaker exists, so it can ask for them from its first moment.
    m_client.SetResult("GetSettings", m_settings);
    m_speaker = std::make_shared<CAudioFilterSpkWin32>(&m_client, headers);
}

SpeakerFixture::~SpeakerFixture() {
    // Ends the speaker while the clock, the sound systems and the client it uses are all still
    // there.
    m_speaker.reset();
}

std::shared_ptr<PlayedRecorder> SpeakerFixture::Push(const std::vector<std::uint8_t>& bytes, const CAudioFormat& format,
                                                     std::shared_ptr<PlayedRecorder> recorder) {
    if (!recorder) {
        recorder = std::make_shared<PlayedRecorder>();
    }
    AudioBufferDesc buffer;
    buffer.data = std::make_shared<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.data.get());
    buffer.size = static_cast<std::uint32_t>(bytes.size());
    // Only the address is kept, so the caller's format must outlive the buffer, whereas the bytes
    // were copied above and may go.
    buffer.format = &format;
    buffer.callback = recorder;
    m_speaker->ProcessBuffer(buffer);
    return recorder;
}

void SpeakerFixture::Play(std::uint64_t ms) {
    // Time moved before the device waits on the clock would not count for it. A failed assertion
    // here leaves only this function, and the calling test runs on.
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_clock->Advance(ms);
}

std::size_t SpeakerFixture::Logged(const std::wstring& text, int level) {
    std::size_t count = 0;
    for (const auto& entry : m_client.Log().Entries()) {
        // Both the level and the text must match, so the same message at another level is not
        // counted.
        count += entry.level == level && entry.line.find(text) != std::wstring::npos ? 1 : 0;
    }
    return count;
}

}  // namespace test
