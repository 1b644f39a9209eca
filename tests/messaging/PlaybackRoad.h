#pragma once

#include <cstdint>
#include <memory>

#include "audio/CAmplifier.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "messaging/CMessageIn.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/ClientSettings.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"

namespace test {

// The road of a received message to the speaker: the Opus decoder with its jitter buffer, an amplifier with the
// sender's gain and a speaker on the null device. The test plays the message manager: it starts the message and
// pulls it every 10 ms of the virtual clock, whose time the speaker plays on.
class PlaybackRoad {
public:
    static constexpr std::uint64_t kPullMs = 10;

    PlaybackRoad(RecordingClient& client, const std::shared_ptr<BUDDY_::CBuddyList>& list,
                 const std::shared_ptr<BUDDY_::CItem>& sender, plat::VirtualClock& clock, FakeMessageServices& fake);

    // The decoder takes the message's header and becomes its chain head; the message's end is told to the road.
    void Attach(MESSAGING::CMessageIn& message);
    // The message becomes the playing one.
    void Start(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    // One tick of the manager's clock.
    void Tick(MESSAGING::CMessageIn& message);
    // Pulls until the end was told, at most `limitMs`.
    void PullUntilEnded(MESSAGING::CMessageIn& message, std::uint64_t limitMs);
    int Ended() const { return m_ended->played; }
    // The end stays told once while the clock goes on, and the device played `messageMs` of sound; the speaker stops.
    void ExpectEndedOnceAndPlayedOut(MESSAGING::CMessageIn& message, std::uint64_t messageMs);

private:
    // Milliseconds of sound the null device played once the speaker has played out.
    std::uint64_t PlayedMs();

    plat::VirtualClock& m_clock;
    FakeMessageServices& m_fake;
    IsolatedRoot m_root;
    ScopedAudioSystems m_systems;
    ClientSettings m_settings;
    std::shared_ptr<CAudioFilterOpusDeflateWin32> m_decoder;
    std::shared_ptr<CAmplifier> m_amplifier;
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
    std::shared_ptr<CountingCallback> m_ended = std::make_shared<CountingCallback>();
};

}  // namespace test
