#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "contacts/CBuddy.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// Opening a contact's unheard voice item stops the message it is receiving, unless that message is an emergency's
// that is still coming and has played less than nine seconds.
class EmergencyVoiceTest : public IncomingVoiceFixture {
protected:
    // A playing message of `contact` without a decoder, at `position` packets of `packetMs`.
    std::shared_ptr<MESSAGING::CMessageIn> Playing(const std::shared_ptr<BUDDY_::CBuddy>& contact,
                                                   const std::string& emergencyId, bool finished,
                                                   std::uint32_t position, std::uint32_t packetMs) {
        const auto message = Message(contact, "7", "opus", position + 10, packetMs);
        message->SetEmergencyId(emergencyId);
        const auto manager = m_controller->GetMessageManager();
        EXPECT_TRUE(manager->AddMessageIn(message));
        manager->AddPlaying(message);
        if (finished) {
            message->Finish();
        }
        message->SetCursor(position);
        return message;
    }
};

TEST_F(EmergencyVoiceTest, OnlyAnEmergencyStillComingThatPlayedLessThanNineSecondsGoesOn) {
    struct Case {
        const char* what;
        std::string emergencyId;
        bool finished;
        std::uint32_t position;
        std::uint32_t packetMs;
        bool goesOn;
    };
    const Case cases[] = {
        {"an ordinary message", "", false, 0, 20, false},
        {"an emergency's, at 8980 ms", "em-1", false, 449, 20, true},
        {"an emergency's, at 9000 ms", "em-1", false, 450, 20, false},
        {"an emergency's, at 8960 ms of 40 ms packets", "em-1", false, 224, 40, true},
        {"an emergency's, at 9000 ms of 40 ms packets", "em-1", false, 225, 40, false},
        {"a finished emergency's", "em-1", true, 10, 20, false},
        {"an emergency's of unknown packet length", "em-1", false, 1000, 0, true},
    };
    int contact = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sender = Contact(L"sender" + std::to_wstring(++contact));
        const auto bystander = Contact(L"bystander" + std::to_wstring(contact));
        const auto message = Playing(sender, c.emergencyId, c.finished, c.position, c.packetMs);
        const auto other = Playing(bystander, "", false, 0, 20);
        m_controller->StopEmergencyMessages(sender);
        EXPECT_EQ(IsPlaying(message), c.goesOn);
        EXPECT_TRUE(IsPlaying(other)) << "another contact's message plays on";
    }
}

// A real stream on the null speaker: the time played is what the decoder has let through, in its packets.
TEST_F(EmergencyVoiceTest, AnEmergencyPlayingOnTheSpeakerIsStoppedOnceItHasPlayedNineSeconds) {
    constexpr std::size_t kFirstPart = 250;
    const EncodedStream stream = OpusTone(550, 0.2);
    const auto sender = Contact(L"carol");
    const auto message = Message(sender, "8", "opus", 0);
    message->SetHeader(stream.header);
    message->SetPacketDuration(stream.packetMs);
    message->SetEmergencyId("em-1");
    ASSERT_TRUE(Accept(message));
    const auto played = [&] { return std::uint64_t{message->GetPlayPosition()} * stream.packetMs; };

    Deliver(*message, stream, 0, kFirstPart);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return played() >= 2000; }, 20000));
    m_controller->StopEmergencyMessages(sender);
    EXPECT_TRUE(IsPlaying(message)) << "two seconds in";

    // The rest comes while it plays, so that it is still coming when it reaches nine seconds.
    Deliver(*message, stream, kFirstPart, stream.packets.size());
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return played() >= 9000; }, 20000));
    ASSERT_FALSE(message->IsFinished());
    m_controller->StopEmergencyMessages(sender);
    EXPECT_FALSE(IsPlaying(message));
}

}  // namespace
}  // namespace test
