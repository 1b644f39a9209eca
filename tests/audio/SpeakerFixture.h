#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioFilterSpkWin32.h"
#include "audio/ISoundBufferPlayCallback.h"
#include "platform/audio/NullAudio.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"

class CUserSettingsWin32;

namespace test {

// A play-finished callback that counts its calls and runs an action of the test on each.
class PlayedRecorder : public ISoundBufferPlayCallback {
public:
    explicit PlayedRecorder(std::function<void()> action = nullptr) : m_action(std::move(action)) {}

    // Counts the call once the action has run.
    void OnPlayed() override {
        if (m_action) {
            m_action();
        }
        ++m_calls;
    }
    int Calls() const { return m_calls; }
    bool Played() const { return m_calls > 0; }

private:
    std::function<void()> m_action;
    std::atomic<int> m_calls{0};
};

// 16-bit samples of a sine of `frequency` Hz at half scale, `ms` long, in every channel of `format`.
std::vector<std::uint8_t> Tone(const CAudioFormat& format, unsigned ms, double frequency = 440);

// A speaker with `headers` device headers on the given sound systems (the null device unless told otherwise), its
// clock virtual, its controller a recording client with a settings store.
class SpeakerFixture : public ::testing::Test {
protected:
    explicit SpeakerFixture(const std::vector<std::string>& systems = {"null"}, unsigned headers = 10);
    ~SpeakerFixture() override;

    // Pushes `bytes` in `format` into the speaker with `recorder` (a new one unless given) as its callback, and
    // returns the recorder.
    std::shared_ptr<PlayedRecorder> Push(const std::vector<std::uint8_t>& bytes, const CAudioFormat& format,
                                         std::shared_ptr<PlayedRecorder> recorder = nullptr);
    // Once every thread is idle, the null device waiting to finish playing, moves the clock on by `ms`.
    void Play(std::uint64_t ms);
    std::vector<plat::NullPlayback> Playbacks() const { return plat::NullAudio::Instance().Playbacks(); }
    // The log lines written so far that contain `text`, at `level`.
    std::size_t Logged(const std::wstring& text, int level);

    IsolatedRoot m_root;
    ScopedAudioSystems m_systems;
    plat::ScopedVirtualClock m_clock;
    RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
};

}  // namespace test
