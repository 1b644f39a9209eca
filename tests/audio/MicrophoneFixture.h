#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioSourceMicWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/CollectingFilter.h"
#include "tests/audio/FakeMessageTraffic.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"

class CUserSettingsWin32;

namespace test {

// A microphone on the null capture device and the virtual clock, its controller a recording client with a
// settings store, its message manager a fake, its destination a collecting filter. Every capture opening is
// counted; a test may refuse openings by their format or their number.
class MicrophoneFixture : public ::testing::Test {
protected:
    MicrophoneFixture();
    ~MicrophoneFixture() override;

    // The null devices' script and records cleared, the counting of openings kept.
    void ClearDevices();
    // Capture openings from the `allowed`-th on are refused with `result`; formats at `refusedRate` with
    // WAVERR_BADFORMAT.
    void RefuseOpenings(std::size_t allowed, plat::MMRESULT result);
    void RefuseRate(std::uint32_t refusedRate);
    std::size_t CaptureOpenings() const { return m_openings; }
    // Runs `ms` of virtual time.
    void Run(std::uint64_t ms);
    std::size_t Logged(const std::wstring& text, int level);

    IsolatedRoot m_root;
    ScopedAudioSystems m_systems;
    plat::ScopedVirtualClock m_clock;
    RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::shared_ptr<FakeMessageTraffic> m_traffic;
    std::shared_ptr<CollectingFilter> m_destination;
    std::unique_ptr<CAudioSourceMicWin32> m_mic;

private:
    void InstallOpenRule();

    std::atomic<std::size_t> m_openings{0};
    std::atomic<std::size_t> m_allowedOpenings{SIZE_MAX};
    std::atomic<plat::MMRESULT> m_refusal{plat::MMSYSERR_NOERROR};
    std::atomic<std::uint32_t> m_refusedRate{0};
};

// 16-bit samples counting up from `first`, `frames` frames of `channels` channels, as bytes: audio whose every
// buffer is told apart from every other.
std::vector<std::uint8_t> CountingSamples(std::size_t frames, unsigned channels = 1, std::int16_t first = 0);

}  // namespace test
