#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/app/ControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"

namespace BUDDY_ {
class CBuddy;
}

namespace MESSAGING {
class CMessageIn;
}

namespace test {

struct EncodedStream;

// The peak of the tone the tests play (1 is full scale), and the level in dB of full scale of a sine of that peak.
inline constexpr double kToneAmplitude = 0.2;
inline const double kToneLevel = 20 * std::log10(kToneAmplitude / std::sqrt(2.0));

// The controller with what the outgoing side and the history window would tell it set by the test.
class VoiceController : public TestController {
public:
    using TestController::TestController;

    int GetPendingTalkRequestCount() override { return talkRequests; }
    bool IsHistoryPlaying() override { return historyPlaying; }

    int talkRequests = 0;
    bool historyPlaying = false;
};

// A controller on the null sound devices, made and set up up to its Init, with the own status available, and incoming
// messages made as the link makes them: a sender from the contact list, a codec name and stored packets.
class IncomingVoiceFixture : public ControllerFixture {
protected:
    IncomingVoiceFixture();
    // The controller goes while the null devices still stand.
    ~IncomingVoiceFixture() override { ReleaseController(); }

    VoiceController& Controller() { return static_cast<VoiceController&>(*m_controller); }
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name);
    // A live message of `packets` stored packets of `packetMs` each from `sender`, not yet registered.
    std::shared_ptr<MESSAGING::CMessageIn> Message(const std::shared_ptr<BUDDY_::CBuddy>& sender, const std::string& id,
                                                   const std::string& codec = "opus", std::uint32_t packets = 3,
                                                   std::uint32_t packetMs = 0);
    // The message accepted as the link accepts it; false when refused.
    bool Accept(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string* reason = nullptr);
    void SetOwnStatus(int code);
    bool IsPlaying(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    // A real Opus stream of `packets` packets of a 440 Hz tone of peak `amplitude` (1 is full scale).
    EncodedStream OpusTone(std::size_t packets, double amplitude);
    // Hands the message the stream's packets from `first` up to `last`, as the link does.
    static void Deliver(MESSAGING::CMessageIn& message, const EncodedStream& stream, std::size_t first,
                        std::size_t last);
    // The level in dB of full scale of everything the null speaker played since it was last cleared; -200 for
    // nothing.
    static double LevelOfPlayed();

    // The null devices stand for the sound hardware.
    ScopedAudioSystems m_audio{{"null"}};
};

}  // namespace test
