/*
 * Sends voice commands to a served node as bob, carol, the channel "news" or the dispatch account,
 * and checks the answer each one gets. Answer returns the reply to a command, while RepliesAfter
 * shows that a command got none. Effects are read from the journal of the faked messages and
 * history, from the calls recorded by m_client and from the log. These records grow over a whole
 * test, so the expected counts include the earlier steps. The fixture scripts a controller that
 * accepts messages and presetups, and a test that needs a refusal overrides it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "contacts/CSubChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/session/ServedNodeTest.h"

namespace {

// The object is left open on purpose: MessageWith appends the further members and the closing
// brace.
constexpr const char* kMessage = R"({"command":"message","message_id":"7","codec":"opus")";

// The members must begin with a comma. An empty string gives the smallest command that is
// accepted, with just an id and a codec.
std::string MessageWith(const std::string& members) {
    return std::string(kMessage) + members + "}";
}

class VoiceSignallingTest : public test::ServedNodeTest {
protected:
    VoiceSignallingTest() {
        m_client.SetResult("AcceptIncomingMessage", true);
        m_client.SetResult("OnMessagePresetup", true);
        Start();
    }

    std::size_t Journaled(const std::string& entry) const { return m_journal->Count(entry); }
    // The outgoing message of the talk-over tests, to `recipients`.
    std::shared_ptr<test::FakeOutgoingMessage> Talking(const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients) {
        // One outgoing message is registered under the same id for every recipient, so taking one
        // of them out can leave the message running for the others.
        auto outgoing = std::make_shared<test::FakeOutgoingMessage>();
        for (const auto& recipient : recipients) {
            m_messages->AddOutgoing(recipient, "out1", outgoing);
        }
        return outgoing;
    }
    void SetPresetup(bool on) {
        auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
        settings->SetPresetupEnabled(on);
        m_client.SetResult("GetSettings", settings);
    }
};

TEST_F(VoiceSignallingTest, AMessageWithoutIdOrCodecIsAnInvalidRequestAndMakesNoMessage) {
    for (const char* body :
         {R"({"command":"message","message_id":"","codec":"opus"})", R"({"command":"message","message_id":"7"})",
          R"({"command":"message","message_id":7,"codec":"opus"})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Answer(FromBob(body)), Error("invalid request"));
    }
    EXPECT_TRUE(m_messages->Created().empty());
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 0u);
    // The id sent as the number 7 is logged as empty, just like the empty string, which makes two
    // entries for the first text. An id counts only when it is a JSON string.
    EXPECT_EQ(Logged(L"Missing vital json params messageId='' codec='opus'"), 2u);
    EXPECT_EQ(Logged(L"Missing vital json params messageId='7' codec=''"), 1u);
}

TEST_F(VoiceSignallingTest, AnAcceptedMessageCarriesWhatTheCommandAnnounced) {
    // In the full name the JSON text decodes to a backslash before the slash, and the expected
    // author name has lost that backslash too. The codec header arrives in base64 and is journaled
    // decoded, while the key is journaled as sent.
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"eid":"e1","uid":"u1","emergency_id":"m1","duration":1500,
        "author":"bob","author_full_name":"Bob \\/ B","codec_header":"aGVhZGVy","key":"a2V5a2V5",
        "crosslink":"link1","original_sender":"ann","company_name":"Acme","company_logo":"logo")"))),
              Success());
    ASSERT_EQ(m_messages->Created().size(), 1u);
    for (const char* entry :
         {"CreateMessageIn", "SetConnection", "SetMessageId 7", "SetEid e1", "SetUid u1", "SetEmergencyId m1",
          "SetupDecipher a2V5a2V5", "SetCodecName opus", "SetDuration 1500", "SetAuthor bob",
          "SetAuthorFullName Bob / B", "SetCodecHeader header", "SetCrosslink link1 ann Acme logo"}) {
        EXPECT_EQ(Journaled(entry), 1u) << entry;
    }
    // The command had no "live" member, and a message without one is taken as live.
    EXPECT_EQ(Journaled("SetNotLive"), 0u);
    EXPECT_EQ(Logged(L"New message 7 signed by bob"), 1u);
    const auto [message, reason] =
        m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageIn>, std::string*>("AcceptIncomingMessage");
    EXPECT_EQ(message, m_messages->Created().front()->GetMessageIn());
}

TEST_F(VoiceSignallingTest, TheControllersRefusalIsTheAnswer) {
    m_client.SetResult("AcceptIncomingMessage", false);
    // SetOut fills the string that the controller receives by pointer for its reason, and that
    // text becomes the error in the answer.
    m_client.SetOut("AcceptIncomingMessage", std::string("busy"));
    EXPECT_EQ(Answer(FromBob(MessageWith(""))), Error("busy"));
}

TEST_F(VoiceSignallingTest, AKeyThatIsNoBase64CannotBeDecrypted) {
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"key":"not base64!")"))), Error("unable to decrypt"));
    // The key is checked before the controller is asked, so a message that cannot be deciphered
    // never reaches it.
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 0u);
}

TEST_F(VoiceSignallingTest, ASingleContactOutsideTheListGetsNoAnswer) {
    // A sender outside the list is met with silence, not with an error, and no message is made.
    EXPECT_TRUE(RepliesAfter(FromCarol(MessageWith(""))).empty());
    EXPECT_TRUE(m_messages->Created().empty());
}

TEST_F(VoiceSignallingTest, ARepeatedTimedMessageReachesTheControllerOncePerWindow) {
    const std::string body = MessageWith(R"(,"uid":"u1","sts":1700000000)");
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(Answer(FromBob(body)), Success());
    // The repeat above is answered with success although the controller is not asked again, so its
    // count stays at 1.
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 1u);
    // Another uid is another message.
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"uid":"u2","sts":1700000000)"))), Success());
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 2u);
    // This step ends the window, so the first body counts as new again and the controller's count
    // goes from 2 to 3.
    AdvanceBy(600001);
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 3u);
}

TEST_F(VoiceSignallingTest, OnlyAnIntegerSentTimeMakesAMessageARepeat) {
    const std::string body = MessageWith(R"(,"uid":"u1","sts":"1700000000")");
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(Answer(FromBob(body)), Success());
    // A sent time of 1.5 is a number but no integer, so it marks no repeat, just like the quoted
    // one. Two sends of each form make the four calls.
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"uid":"u1","sts":1.5)"))), Success());
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"uid":"u1","sts":1.5)"))), Success());
    EXPECT_EQ(m_client.Calls("AcceptIncomingMessage"), 4u);
}

TEST_F(VoiceSignallingTest, ATimedMessageRefillsTheHistoryRecordOfItsUid) {
    // The record is stored under bob's key and the uid, and the command has to find it by both.
    // Its old voice is cleared and the same record is attached to the new message, so no second
    // one appears for the uid.
    const auto record = m_history->AddRecord(m_bob->GetKey(), "u1");
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"uid":"u1","sts":10)"))), Success());
    for (const char* entry : {"SetNotLive", "ClearStoredVoice", "MarkReceiving", "ClearInUse", "SetHistoryItem"}) {
        EXPECT_EQ(Journaled(entry), 1u) << entry;
    }
    EXPECT_EQ(m_messages->Created().front()->GetHistoryItem(), record);
}

TEST_F(VoiceSignallingTest, TheSendTimeAndLiveFlagAreTakenFromTheDispatchAccountOnly) {
    const std::string timing = R"(,"timestamp":1,"live":false)";
    EXPECT_EQ(Answer(FromBob(MessageWith(timing))), Success());
    EXPECT_EQ(Journaled("SetNotLive"), 0u);
    const auto entries = m_journal->Entries();
    // The prefix is searched for because a time of any value would be wrong for a message that bob
    // sends himself.
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.starts_with("SetTime"); }));
    EXPECT_EQ(Answer(FromDispatch(MessageWith(R"(,"on_behalf":"bob")" + timing))), Success());
    EXPECT_EQ(Journaled("SetNotLive"), 1u);
    // 1970-01-01 00:00:01 as a FILETIME.
    EXPECT_EQ(Journaled("SetTime 116444736010000000"), 1u);
    EXPECT_EQ(Answer(FromDispatch(MessageWith(R"(,"on_behalf":"bob","live":true)"))), Success());
    // The count stays at 1 because "live":true from the dispatch account leaves the message live.
    EXPECT_EQ(Journaled("SetNotLive"), 1u);
}

TEST_F(VoiceSignallingTest, SentTimesAreTakenInTheClientsClockAndAZeroGivesNone) {
    // With an offset of 100, a server time of 1000 becomes 900 seconds. That adds 9000000000 steps
    // of 100 ns to 116444736000000000, which gives the 116444745000000000 in the table.
    m_client.SetResult("GetServerTimeOffset", 100);
    const struct {
        bool dispatch;
        const char* members;
        const char* time;
    } cases[] = {
        // 1970-01-01 00:15:00, the server's 1000 s less the offset of 100 s.
        {false, R"(,"uid":"u1","sts":1000)", "SetTime 116444745000000000"},
        {false, R"(,"uid":"u2","sts":0)", nullptr},
        {true, R"(,"on_behalf":"bob","timestamp":1000)", "SetTime 116444745000000000"},
        {true, R"(,"on_behalf":"bob","timestamp":0)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const auto times = [&] {
            const auto entries = m_journal->Entries();
            return std::count_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.starts_with("SetTime"); });
        };
        // The journal is not cleared between cases, and two of them expect the same entry. Both
        // counts are therefore taken before the command and compared as differences.
        const auto before = times();
        const std::size_t matching = c.time ? Journaled(c.time) : 0;
        const std::string body = MessageWith(c.members);
        EXPECT_EQ(Answer(c.dispatch ? FromDispatch(body) : FromBob(body)), Success());
        EXPECT_EQ(times(), before + (c.time ? 1 : 0));
        if (c.time) {
            EXPECT_EQ(Journaled(c.time), matching + 1);
        }
    }
}

TEST_F(VoiceSignallingTest, AnotherSpeakerOnTheChannelTheUserTalksToAloneReleasesPushToTalk) {
    Talking({m_news});
    const std::string channelMessage = MessageWith(R"(,"channel":true,"author":"ann")");
    // The three messages differ in one condition at a time. "keep_talking" holds the button, then
    // gateway mode does, and only with both gone is it released by a press call with false.
    EXPECT_EQ(Answer(FromNews(MessageWith(R"(,"channel":true,"author":"ann","keep_talking":true)"))), Success());
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 0u);
    m_client.SetResult("IsGatewayMode", true);
    EXPECT_EQ(Answer(FromNews(channelMessage)), Success());
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 0u) << "a radio gateway keeps talking";
    m_client.SetResult("IsGatewayMode", false);
    EXPECT_EQ(Answer(FromNews(channelMessage)), Success());
    ASSERT_EQ(m_client.Calls("PressTalkOnActivePage"), 1u);
    EXPECT_EQ((m_client.LastArgs<bool>("PressTalkOnActivePage")), std::tuple<bool>{false});
    // All three messages were taken in, whether or not they interrupted the user.
    EXPECT_EQ(Journaled("SetAuthor ann"), 3u);
}

TEST_F(VoiceSignallingTest, TalkOverTakesOnlyTheChannelOutWhenOthersStillListen) {
    // Bob is still listening, so the button stays pressed and the channel alone is removed from
    // the outgoing message.
    Talking({m_bob, m_news});
    EXPECT_EQ(Answer(FromNews(MessageWith(R"(,"channel":true,"author":"ann")"))), Success());
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 0u);
    EXPECT_EQ(Journaled("RemoveContactFromMessage news"), 1u);
}

TEST_F(VoiceSignallingTest, TalkOverNeedsTheSameSubChannelOnBothSides) {
    m_news->SetChannelType(2);
    // The user talks to the moderators' sub-channel. A message without a sub-channel and one for
    // "trusted" do not match it, while "admin" is the name that maps to kModerators.
    Talking({m_news})->attached = m_news->GetSubChannel(BUDDY_::CChannel::kModerators);
    EXPECT_EQ(Answer(FromNews(MessageWith(R"(,"channel":true,"author":"ann")"))), Success());
    EXPECT_EQ(Answer(FromNews(MessageWith(R"(,"channel":true,"author":"ann","subchannel":"trusted")"))), Success());
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 0u);
    EXPECT_EQ(Answer(FromNews(MessageWith(R"(,"channel":true,"author":"ann","subchannel":"admin")"))), Success());
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 1u);
}

TEST_F(VoiceSignallingTest, AChannelMessageNamesItsAddresseeAndSubChannel) {
    m_news->SetChannelType(2);
    const std::shared_ptr<BUDDY_::CItem> none;
    struct Case {
        const char* members;
        std::shared_ptr<BUDDY_::CItem> addressee;
        std::shared_ptr<BUDDY_::CItem> subChannel;
    };
    // The addressee's name is trimmed before the lookup, and an empty or non-string one gives
    // none. Sub-channel names are matched by exact case, so "Mute" attaches nothing. On the wire
    // "trusted" stands for kUntrusted.
    const Case cases[] = {
        {R"(,"for":" bob ","subchannel":"mute")", m_bob, m_news->GetSubChannel(BUDDY_::CChannel::kMuted)},
        {R"(,"subchannel":"admin")", none, m_news->GetSubChannel(BUDDY_::CChannel::kModerators)},
        {R"(,"for":"","subchannel":"trusted")", none, m_news->GetSubChannel(BUDDY_::CChannel::kUntrusted)},
        {R"(,"for":7,"subchannel":"Mute")", none, none},
        {R"(,"subchannel":2)", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        EXPECT_EQ(Answer(FromNews(MessageWith(std::string(R"(,"channel":true,"author":"ann")") + c.members))),
                  Success());
        // The newest created message is the one this case just made, since the answer has already
        // come back.
        const auto message = m_messages->Created().back();
        EXPECT_EQ(message->addressee, c.addressee);
        EXPECT_EQ(message->attached, c.subChannel);
    }
    EXPECT_EQ(Answer(FromBob(MessageWith(R"(,"for":"bob","subchannel":"mute")"))), Success());
    // The single entry comes from the first case of the table; bob's direct message names "bob" as
    // well and adds none.
    EXPECT_EQ(Journaled("SetAddressee bob"), 1u) << "only a channel message has an addressee";
    EXPECT_FALSE(m_messages->Created().back()->attached);
}

TEST_F(VoiceSignallingTest, APresetupIsAnsweredWithTheMessageIdAsANumber) {
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus","uid":"u9"})")),
              R"({"status":"success","message_id":100})");
    EXPECT_EQ(Journaled("SetUid u9"), 1u);

    // A missing codec is refused with an empty error text, unlike the "invalid request" that a
    // message command gets.
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":""})")), Error(""));
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus","key":"not base64!"})")),
              Error("unable to decrypt"));
    EXPECT_EQ(Logged(L"Got new key for tunnel bob"), 1u);
    // The log says that a key came for the tunnel but must not contain the key itself.
    EXPECT_EQ(Logged(L"not base64!"), 0u);
}

TEST_F(VoiceSignallingTest, APresetupWhoseCodecHeaderIsUnusableDropsTheTunnel) {
    m_messages->SetCodecHeadersUsable(false);
    // The controller has accepted the presetup at this point, so the tunnel exists and has to be
    // removed again when the codec header fails.
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus"})")), Error("not implemented"));
    EXPECT_EQ(Journaled("RemoveInTunnel bob"), 1u);
    EXPECT_EQ(Logged(L"presetup from bob has got invalid codec hdr"), 1u);
    // The codec headers are still unusable here, yet the answer is the controller's text: its
    // refusal takes precedence over the header.
    m_client.SetResult("OnMessagePresetup", false);
    m_client.SetOut("OnMessagePresetup", std::string("Unknown authority"));
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus"})")), Error("Unknown authority"));
}

TEST_F(VoiceSignallingTest, PresetupCommandsFollowTheSettingReadAtEachSetup) {
    m_messages->AddTunnel(m_bob, "5");
    // The cancel comes last because it removes the tunnel, which the keep-alive and the pause
    // before it need.
    const char* followers[] = {R"({"command":"message_ka","message_id":5})", R"({"command":"message_pause"})",
                               R"({"command":"message_cancel"})"};
    SetPresetup(false);
    // A presetup succeeds even with the setting off. What the setting decides is whether the
    // commands that follow are served.
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus"})")),
              R"({"status":"success","message_id":100})");
    for (const char* body : followers) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Answer(FromBob(body)), Error("not implemented"));
    }
    // The changed setting takes effect through the new message_setup after it, which reads it
    // again and gets the next id, 101.
    SetPresetup(true);
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_setup","codec":"opus"})")),
              R"({"status":"success","message_id":101})");
    for (const char* body : followers) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Answer(FromBob(body)), Success());
    }
    // Both counts stem from the second round, as the first was turned away before it reached the
    // tunnel.
    EXPECT_EQ(Journaled("OnKeepAliveReceived"), 1u);
    EXPECT_EQ(Journaled("RemoveInTunnel bob"), 1u);
}

TEST_F(VoiceSignallingTest, AKeepAliveNeedsARealMessageIdAndATunnel) {
    struct Case {
        const char* body;
        std::string answer;
    };
    const Case withoutTunnel[] = {
        {R"({"command":"message_ka","message_id":5})", Error("bad mid")},
        {R"({"command":"message_ka"})", Error("bad mid")},
    };
    // Without a tunnel even a proper id such as 5 gets "bad mid", the same answer as a missing
    // one.
    for (const Case& c : withoutTunnel) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Answer(FromBob(c.body)), c.answer);
    }
    m_messages->AddTunnel(m_bob, "5");
    // 0 and 4294967295, the largest 32-bit value, are no ids, whether sent as a number or as a
    // string. 4294967294 passes although the tunnel was added under 5, so the id is checked for
    // being real and not compared with the tunnel's.
    const Case withTunnel[] = {
        {R"({"command":"message_ka","message_id":0})", Error("bad mid")},
        {R"({"command":"message_ka","message_id":4294967295})", Error("bad mid")},
        {R"({"command":"message_ka","message_id":"4294967295"})", Error("bad mid")},
        {R"({"command":"message_ka","message_id":"5"})", Success()},
        {R"({"command":"message_ka","message_id":4294967294})", Success()},
    };
    for (const Case& c : withTunnel) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Answer(FromBob(c.body)), c.answer);
    }
    // The two successful cases reach the tunnel, and the three refused ones leave no trace there.
    EXPECT_EQ(Journaled("OnKeepAliveReceived"), 2u);
    // The channel's name names no contact.
    EXPECT_EQ(Answer(FromNews(R"({"command":"message_ka","message_id":0})")), Success());
}

TEST_F(VoiceSignallingTest, ACancelOrPauseFromNoContactIsAnsweredSuccess) {
    // The channel's name names no contact.
    for (const char* body : {R"({"command":"message_cancel"})", R"({"command":"message_pause","size":100})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Answer(FromNews(body)), Success());
    }
    EXPECT_EQ(Journaled("RemoveInTunnel news"), 0u);
    EXPECT_EQ(m_client.Calls("OnMessageInTunnelStart"), 0u);
    // Two commands were sent but one line is logged: it is the pause that writes it, not the
    // cancel.
    EXPECT_EQ(Logged(L"OnMessagePreSetupBreak from news"), 1u);
}

TEST_F(VoiceSignallingTest, APauseReportsTheBurstAndItsLoss) {
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_pause"})")), Error("not found"));
    const auto tunnel = m_messages->AddTunnel(m_bob, "5");
    EXPECT_EQ(Answer(FromBob(R"({"command":"message_pause","uid":"u1"})")), Success())
        << "a burst that has not begun is not handed over";
    EXPECT_EQ(m_client.Calls("OnMessageInTunnelStart"), 0u);
    struct Case {
        std::uint32_t stored;
        const char* size;
        std::string answer;
        bool lossy;
    };
    // The limit lies between 84 and 85 stored packets of 100. A size of 0 announces nothing to
    // compare with, so no loss is reported.
    const Case cases[] = {
        {84, "100", Error("lost packets"), true},
        {85, "100", Success(), false},
        {1, "0", Success(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The burst is fetched before the command and kept, because the pause hands it over and
        // the tunnel may have another current burst afterwards.
        const auto burst = tunnel->Current();
        burst->stored = c.stored;
        const auto record = m_history->AddRecord("any", "any");
        burst->SetHistoryItem(record);
        EXPECT_EQ(Answer(FromBob(std::string(R"({"command":"message_pause","uid":"u1","size":)") + c.size + "}")),
                  c.answer);
        EXPECT_EQ(
            (m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageIn>, std::string, bool>("OnMessageInTunnelStart")),
            std::make_tuple(burst->GetMessageIn(), std::string("u1"), c.lossy));
        // A lossy burst leaves its history record at status 255, and a good one at 0.
        EXPECT_EQ(m_history->Status(record), c.lossy ? 255 : 0);
    }
    // Each pause is logged, also those that hand nothing over: one without a tunnel, one before
    // the burst began, and the three cases.
    EXPECT_EQ(Logged(L"OnMessagePreSetupBreak from bob"), 5u);
}

TEST_F(VoiceSignallingTest, TheEndOfAMessageReportsItsLoss) {
    const auto message = m_messages->AddMessage(m_bob, "7", false);
    struct Case {
        std::uint32_t stored;
        const char* members;
        std::string answer;
        bool lossy;
    };
    // These are the same limits as for a pause: 84 of 100 is a loss and 85 is not. A command
    // without a size cannot show a loss, so even 0 stored packets are answered with success.
    const Case cases[] = {
        {84, R"(,"size":100)", Error("lost packets"), true},
        {85, R"(,"size":100)", Success(), false},
        {0, R"(,"size":0)", Success(), false},
        {0, "", Success(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        message->stored = c.stored;
        EXPECT_EQ(Answer(FromBob(std::string(R"({"command":"end_message","message_id":"7")") + c.members + "}")),
                  c.answer);
        EXPECT_EQ(
            (m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageIn>, std::string, bool>("OnMessageInTunnelStart")),
            std::make_tuple(message->GetMessageIn(), std::string(), c.lossy));
    }
    // An unknown id and an empty one get no answer at all, and neither reaches the controller, so
    // its count stays at the four cases above.
    EXPECT_TRUE(RepliesAfter(FromBob(R"({"command":"end_message","message_id":"8","size":100})")).empty());
    EXPECT_TRUE(RepliesAfter(FromBob(R"({"command":"end_message","message_id":""})")).empty());
    EXPECT_EQ(m_client.Calls("OnMessageInTunnelStart"), 4u);
}

TEST_F(VoiceSignallingTest, ACompleteStoredMessageMarkedLossyIsDeliveredAfterAll) {
    const auto message = m_messages->AddMessage(m_bob, "7", false);
    // Three things come together here: the message is not live, its record is marked 255 as lossy,
    // and all 100 announced packets are stored. The end of the message then moves the record to 8.
    message->SetNotLive();
    const auto record = m_history->AddRecord("any", "any");
    message->SetHistoryItem(record);
    m_history->SetDeliveryStatus(record, 255);
    message->stored = 100;
    EXPECT_EQ(Answer(FromBob(R"({"command":"end_message","message_id":"7","size":100})")), Success());
    EXPECT_EQ(m_history->Status(record), 8);
    EXPECT_EQ(Journaled("ClearInUse"), 1u);
}

TEST_F(VoiceSignallingTest, TheEndOfTheUsersOwnMessageReportsTheInterruptionWithoutAnswer) {
    const auto outgoing = std::make_shared<test::FakeOutgoingMessage>();
    m_messages->AddOutgoing(m_bob, "12", outgoing);
    const std::string body = R"({"command":"end_message","message_id":"12","interrupted_by":" ann "})";
    // The id belongs to a message the user is sending, so the command is a notice and gets no
    // reply. The name in "interrupted_by" is trimmed before the controller sees it.
    EXPECT_TRUE(RepliesAfter(FromBob(body)).empty());
    EXPECT_EQ((m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageOut>, std::wstring>("OnMessageOutInterrupted")),
              std::make_tuple(outgoing->GetMessageOut(), std::wstring(L"ann")));
    EXPECT_EQ(Logged(L"Disconnect: sn has interrupted msg [12]"), 1u);
    // The log gives the length of the body and not its text, so the expected line is built from
    // body.size().
    EXPECT_EQ(Logged(L"Interrupting end_message (" + std::to_wstring(body.size()) + L" bytes)"), 1u);
    EXPECT_EQ(Logged(L"interrupted_by"), 0u) << "the body stays out of the log";
}

TEST_F(VoiceSignallingTest, MediaOnThePipeAndFromTheRelayReachesItsMessage) {
    m_messages->AddMessage(m_bob, "7", false);
    // The same message is reached by two routes. The envelope on the pipe carries the 20 that
    // shows up in the entry, while the entry for the datagram ends in 0.
    ASSERT_TRUE(m_service.SendOnPipe(test::MediaEnvelope("7", "3", 20, "voice")));
    EXPECT_TRUE(CycleUntil([&] { return Journaled("ProcessBuffer 3 voice 20") == 1; }));
    // The media arrives some time after the send, so the journal is polled until the entry appears
    // and not read at once.
    m_service.SendDatagram(test::MediaFrame(7, 4, "more"), LinkAddress());
    EXPECT_TRUE(WaitForLink([&] { return Journaled("ProcessBuffer 4 more 0") == 1; }));
}

TEST_F(VoiceSignallingTest, TheDispatchAccountEndsAMessageOnBehalfOfAContact) {
    m_messages->AddMessage(m_bob, "7", false);
    EXPECT_EQ(Answer(FromDispatch(R"({"command":"end_message","message_id":"7","on_behalf":"bob"})")), Success());
    // Without "on_behalf" the sender is the dispatch account itself. Message 7 belongs to bob, so
    // nothing is found and no answer is sent.
    EXPECT_TRUE(RepliesAfter(FromDispatch(R"({"command":"end_message","message_id":"7"})")).empty());
}

TEST_F(VoiceSignallingTest, TheChannelFormEndsAChannelsMessage) {
    m_messages->AddMessage(m_news, "7", false);
    const std::string end = R"({"command":"end_message","message_id":"7")";
    struct Case {
        test::PushedCommand command;
        bool found;
    };
    // The message is found when "channel" is the JSON value true; the string "true" and a missing
    // member both look for a contact instead. The dispatch account needs the flag as well, besides
    // naming the channel in "on_behalf".
    const Case cases[] = {
        {FromNews(end + R"(,"channel":true})"), true},
        {FromNews(end + "}"), false},
        {FromNews(end + R"(,"channel":"true"})"), false},
        {FromDispatch(end + R"(,"channel":true,"on_behalf":"news"})"), true},
        {FromDispatch(end + R"(,"on_behalf":"news"})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.body);
        if (c.found) {
            EXPECT_EQ(Answer(c.command), Success());
        } else {
            EXPECT_TRUE(RepliesAfter(c.command).empty());
        }
    }
    // The two calls match the two cases marked as found, so the silent ones did not end the
    // message unnoticed.
    EXPECT_EQ(m_client.Calls("OnMessageInTunnelStart"), 2u);
}

}  // namespace
