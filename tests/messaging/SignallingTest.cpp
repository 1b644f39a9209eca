/*
 * Runs the jobs that announce, set up, pause and end an outgoing voice message against played
 * peers, and checks both ends of the exchange. On one side are the JSON bodies the peers received,
 * on the other the calls the recording client noted in its journal. A test locates contacts at
 * peers, chooses the peers' answers, runs a job on the stepped clock and then reads both. The
 * journal grows through a test, so tests that loop over cases compare counts taken before and
 * after each job.
 */
#include <gtest/gtest.h>

#include <json/reader.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "foundation/Base64.h"
#include "foundation/ProcessFlags.h"
#include "messaging/CMessageOut.h"
#include "messaging/CNetworkMessageConnect.h"
#include "messaging/CNetworkMessageConnectInAdvance.h"
#include "messaging/CNetworkMessageDisconnect.h"
#include "messaging/CNetworkMessagePause.h"
#include "messaging/CNetworkMessagePriorityConnect.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/messaging/SignallingFixture.h"

namespace {

using test::PeerAnswer;
using test::PlayedPeer;
using Items = std::vector<std::shared_ptr<BUDDY_::CItem>>;

using Connected =
    std::tuple<std::shared_ptr<BUDDY_::CItem>, std::shared_ptr<CAudioFilter>, std::shared_ptr<CAudioEncipher>,
               std::string, std::string, const CNetworkLocation*, int, int, std::string>;
using Refused = std::tuple<std::shared_ptr<BUDDY_::CItem>, std::string, std::string, bool, std::string, std::int64_t>;

// A body that does not parse fails the test but still returns, and the checks that follow then run
// on whatever value the reader left.
Json::Value Parsed(const std::string& body) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(body, value)) << body;
    return value;
}

// The members of a JSON object in the order they were written.
std::vector<std::string> MemberOrder(const std::string& body) {
    std::vector<std::string> names;
    const Json::Value value = Parsed(body);
    for (const std::string& name : value.getMemberNames()) {
        names.push_back(name);
    }
    // The parser hands the names out sorted, so the written order is taken from their places in
    // the text. In {"to":"bob","id":1} the name "to" is found at 1 and "id" at 12, which turns id,
    // to back into to, id. The quotes and the colon keep a value that equals a name from matching;
    // a nested object with the same member name could still mislead the search.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return body.find('"' + a + "\":") < body.find('"' + b + "\":");
    });
    return names;
}

class SignallingTest : public test::SignallingFixture {
protected:
    // The encoder has to run before a job is made, because the announcements carry its packet
    // duration and stream header.
    SignallingTest() {
        m_encoder->Configure(false, false, 80, CodecSettings());
        const CAudioFormat format(16, 1, 16000);
        EXPECT_TRUE(m_encoder->Start(m_encoded, &format));
    }
    // The journal's entries hold shared pointers to contacts, the encoder and the cipher, so they
    // are dropped before the encoder stops. The edition flag outlives the fixture and is put back
    // for the next test.
    ~SignallingTest() override {
        m_client.ClearJournal();
        m_encoder->Stop();
        SetBusinessEdition(false);
    }

    // The job is only made here; Run or RunToEnd puts it on the runner.
    std::shared_ptr<CNetworkMessageConnect> Connect(const Items& recipients, const std::string& id) {
        return std::make_shared<CNetworkMessageConnect>(&m_client, m_link, recipients, id, "u1", m_encoder, m_cipher,
                                                        "e1");
    }
    // `count` contacts, r101 onwards, all at the location of `crowd`.
    Items Crowd(PlayedPeer& crowd, int count) {
        Items recipients;
        for (int n = 1; n <= count; ++n) {
            // The recipients share one peer, so only the "to" member of a body tells them apart.
            recipients.push_back(ContactAt(L"r" + std::to_wstring(100 + n), {&crowd}));
        }
        return recipients;
    }
    std::vector<Connected> Connects() const { return All<Connected>("OnMessageOutConnected"); }
    std::vector<Refused> Refusals() const { return All<Refused>("OnMessageOutConnectRefused"); }
    // Collects the arguments of each journal entry called `name`, oldest first, as tuples of type
    // Args.
    template <class Args>
    std::vector<Args> All(const std::string& name) const {
        std::vector<Args> all;
        const auto journal = m_client.Journal();
        for (std::size_t at = 0; at < journal.size(); ++at) {
            if (journal[at] == name) {
                // The empty Args{} serves only to carry its element types: apply unpacks it, and
                // the lambda names each element's type for ArgsAt. The element types must
                // therefore be default-constructible, and in the order the call was recorded with.
                all.push_back(std::apply(
                    [&](auto... none) { return m_client.ArgsAt<std::decay_t<decltype(none)>...>(at); }, Args{}));
            }
        }
        return all;
    }
    // An outgoing message to `recipient` with id 4242, uid u1 and eid e1 and its history item, which sent three
    // packets to the service.
    std::shared_ptr<MESSAGING::CMessageOut> SentMessage(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        auto message = std::make_shared<MESSAGING::CMessageOut>(&m_client, m_fake.Wire(), recipient, m_link);
        message->SetMessageId("4242");
        message->SetUid("u1");
        message->SetEid("e1");
        message->SetHistoryItem(m_fake.NewItem("out", false), false);
        message->SetLocation(m_service.UdpLocation());
        // The three packets are what the "size":3 in the end and pause bodies counts.
        for (std::uint32_t index = 0; index < 3; ++index) {
            message->ProcessBuffer(test::PacketOf({1, 2, 3}, index, Now()));
        }
        EXPECT_EQ(message->GetSentCount(), 3u);
        return message;
    }

    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder = std::make_shared<CAudioFilterOpusInflateWin32>(&m_client);
    std::shared_ptr<test::RecordingFilter> m_encoded = std::make_shared<test::RecordingFilter>();
    std::shared_ptr<CAudioEncipher> m_cipher = std::make_shared<CAudioEncipher>(&m_client);
};

// Both of bob's locations accept; the controller hears of the first only. The business members, the key wrapped
// for bob and the enciphered stream header follow the announcement's fixed members.
TEST_F(SignallingTest, AMessageReachesEveryLocationAndTheFirstAcceptanceIsReportedOnce) {
    SetBusinessEdition(true);
    // Locate gives the contact the public key of its front peer alone, so both of bob's locations
    // have to use the same pair.
    const auto key = test::SharedKeyPair(2048);
    PlayedPeer& first = Peer("bob", key);
    PlayedPeer& second = Peer("bob", key);
    const auto bob = Located(m_bob, {&first, &second});
    ASSERT_TRUE(RunToEnd(Connect({bob}, "4242")));

    const auto connects = Connects();
    ASSERT_EQ(connects.size(), 1u);
    const auto& [recipient, encoder, cipher, id, uid, location, kind, priority, eid] = connects[0];
    EXPECT_EQ(recipient, bob);
    EXPECT_EQ(encoder, m_encoder);
    EXPECT_EQ(cipher, m_cipher);
    EXPECT_EQ(id, "4242");
    EXPECT_EQ(uid, "u1");
    // An announcement that already has its id is reported as kind 1; the pre-set-up test below
    // sees kind 2.
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(priority, 0);
    EXPECT_EQ(eid, "e1");
    EXPECT_EQ(Refusals().size(), 0u);
    // Two sends against one report: the second location was announced to as well, and its
    // acceptance was left unreported.
    EXPECT_EQ(Logged(L"Sent connect [4242] in"), 2u);

    for (const PlayedPeer* peer : {&first, &second}) {
        const auto bodies = peer->BodiesOf("message");
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(MemberOrder(bodies[0]), (std::vector<std::string>{"command", "message_id", "uid", "eid", "to",
                                                                    "codec", "duration", "key", "codec_header"}));
        const Json::Value body = Parsed(bodies[0]);
        EXPECT_EQ(body["message_id"], "4242");
        EXPECT_EQ(body["to"], "bob");
        EXPECT_EQ(body["codec"], "opus");
        EXPECT_EQ(body["duration"].asUInt(), m_encoder->GetPacketDuration());
        EXPECT_EQ(body["key"].asString().empty(), false);
        const AudioHeaderDesc header = m_encoder->GetHeader();
        EXPECT_NE(body["codec_header"].asString(), Base64Encode(header.data.get(), header.length))
            << "the header goes enciphered";
    }
}

// Nobody answers: ten recipients at a time, each refused when its read times out, the next ten moving up.
TEST_F(SignallingTest, TwentyFiveRecipientsKeepAtMostTenInProgress) {
    PlayedPeer& crowd = Peer("crowd");
    crowd.SetAnswer(PeerAnswer::Silence);
    const Items recipients = Crowd(crowd, 25);
    const auto job = Connect(recipients, "4242");
    Run(job);
    // Counts different recipients, not bodies, so an announcement repeated to the same contact
    // would not pass for a new one.
    const auto arrivedTo = [&] {
        std::set<std::string> names;
        for (const auto& body : crowd.BodiesOf("message")) {
            names.insert(Parsed(body)["to"].asString());
        }
        return names;
    };
    ASSERT_TRUE(CycleUntil([&] { return arrivedTo().size() >= 10; }));
    // This wait is meant to run out: for 15 seconds of the stepped clock no eleventh name may
    // arrive. The first ten reads are still open then, which is why there are no refusals yet.
    EXPECT_FALSE(CycleUntil([&] { return arrivedTo().size() > 10; }, 15000));
    EXPECT_EQ(Refusals().size(), 0u);

    // The first ten time out within this wait and make room for ten more, so 20 recipients have
    // been reached while 10 are refused.
    ASSERT_TRUE(CycleUntil([&] { return arrivedTo().size() >= 20; }, 10000));
    EXPECT_EQ(arrivedTo().size(), 20u);
    const auto refused = Refusals();
    ASSERT_EQ(refused.size(), 10u);
    // Compared as a set, since the order in which the reads time out is not part of this test.
    const std::set<std::shared_ptr<BUDDY_::CItem>> firstTen(recipients.begin(), recipients.begin() + 10);
    for (const auto& refusal : refused) {
        EXPECT_EQ(firstTen.count(std::get<0>(refusal)), 1u) << "one of the first ten";
        EXPECT_EQ(std::get<4>(refusal), "") << "no reply, no error text";
        EXPECT_EQ(std::get<5>(refusal), 0);
    }
    // The last five recipients, r121 to r125, go out and time out in turn, which ends the job.
    ASSERT_TRUE(CycleUntil([&] { return job->IsDone(); }, 60000));
    EXPECT_EQ(arrivedTo().size(), 25u);
    EXPECT_EQ(Refusals().size(), 25u);
    // One job is posted for each recipient whose read failed. The cancel test below expects none,
    // so it is the failed read and not the refusal itself that leads to the check.
    EXPECT_EQ(Calls("PostNetworkJob"), 25u) << "each plain contact checked";
    EXPECT_EQ(Logged(L"Failed to send connect [4242] (read failed) to user r101"), 1u);
}

// Twelve recipients fill the ten places and leave r111 and r112 waiting. The cancel reports the
// ten with the error "cancel" and says nothing of the two that were never announced to.
TEST_F(SignallingTest, ACancelRefusesTheActiveUnreportedRecipientsOnly) {
    PlayedPeer& crowd = Peer("crowd");
    crowd.SetAnswer(PeerAnswer::Silence);
    const Items recipients = Crowd(crowd, 12);
    const auto job = Connect(recipients, "4242");
    Run(job);
    // The cancel has to wait until ten announcements have arrived; before that, fewer recipients
    // might be active and the count below would not be fixed.
    ASSERT_TRUE(CycleUntil([&] { return crowd.BodiesOf("message").size() >= 10; }));
    job->Cancel();
    ASSERT_TRUE(CycleUntil([&] { return job->IsDone(); }));
    const auto refused = Refusals();
    ASSERT_EQ(refused.size(), 10u);
    for (std::size_t n = 0; n < refused.size(); ++n) {
        EXPECT_EQ(std::get<0>(refused[n]), recipients[n]) << "the active ones, in order";
        EXPECT_EQ(std::get<4>(refused[n]), "cancel");
        EXPECT_EQ(std::get<5>(refused[n]), 0);
    }
    EXPECT_EQ(Calls("PostNetworkJob"), 0u);
}

// A pre-set-up learns its id from the reply; only "success" accepts, and only a decimal "message_id" names one.
TEST_F(SignallingTest, APresetupIsJudgedByItsReply) {
    // `id` is expected both from the job and in the acceptance report, while `error` and
    // `timestamp` are compared for refusals only.
    struct Case {
        const char* reply;
        bool accepted;
        const char* id;
        const char* error;
        std::int64_t timestamp;
    };
    PlayedPeer& peer = Peer("bob");
    const auto bob = Located(m_bob, {&peer});
    // The status is compared without regard to case. A negative, quoted or fractional message_id
    // still accepts but leaves the id empty, whereas 77 becomes "77". A reply without a status is
    // a refusal, with "rejected" standing in for the missing error text and the timestamp passed
    // on.
    for (const Case& c : {
             Case{R"({"status":"success"})", true, "", "", 0},
             Case{R"({"status":"SUCCESS","message_id":77})", true, "77", "", 0},
             Case{R"({"status":"success","message_id":-5})", true, "", "", 0},
             Case{R"({"status":"success","message_id":"12"})", true, "", "", 0},
             Case{R"({"status":"success","message_id":1.5})", true, "", "", 0},
             Case{R"({"timestamp":99})", false, "", "rejected", 99},
             Case{R"({"status":"failed","error":"busy","timestamp":1234})", false, "", "busy", 1234},
         }) {
        SCOPED_TRACE(c.reply);
        // Earlier cases stay in the journal, so each case looks for exactly one entry more than
        // before.
        const std::size_t connects = Connects().size();
        const std::size_t refusals = Refusals().size();
        peer.SetAnswerTo("message_setup", PeerAnswer::Body, c.reply);
        const auto job =
            std::make_shared<CNetworkMessageConnectInAdvance>(&m_client, m_link, bob, "u1", m_encoder, nullptr, "");
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_EQ(job->GetMessageId(), c.id);
        if (c.accepted) {
            ASSERT_EQ(Connects().size(), connects + 1);
            EXPECT_EQ(std::get<3>(Connects().back()), c.id);
            EXPECT_EQ(std::get<6>(Connects().back()), 2) << "kind 2: announced without id";
        } else {
            ASSERT_EQ(Refusals().size(), refusals + 1);
            // Refusals() returns a temporary vector, so the entry is copied; names bound straight
            // to its back() would dangle after this statement.
            const Refused refusal = Refusals().back();
            const auto& [recipient, id, uid, needsNewId, error, timestamp] = refusal;
            EXPECT_TRUE(needsNewId);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(timestamp, c.timestamp);
        }
    }
    const AudioHeaderDesc header = m_encoder->GetHeader();
    // The job was given a null cipher and an empty eid, and the body has neither a key nor an eid.
    // The stream header goes as plain Base64, and there is no message_id, since the reply is what
    // names one.
    EXPECT_EQ(peer.BodiesOf("message_setup").front(),
              R"({"command":"message_setup","to":"bob","uid":"u1","codec":"opus","duration":)" +
                  std::to_string(m_encoder->GetPacketDuration()) + R"(,"codec_header":")" +
                  Base64Encode(header.data.get(), header.length) + R"("})");
}

// The first address is known as soon as the job is made, before it runs. The acceptance then
// carries priority 2, where a plain connect reports 0.
TEST_F(SignallingTest, APriorityConnectKeepsItsFirstAddressAndReportsWithPriority) {
    PlayedPeer& peer = Peer("bob");
    const auto bob = Located(m_bob, {&peer});
    const auto job = std::make_shared<CNetworkMessagePriorityConnect>(&m_client, m_link, Items{bob}, "4242", "u1",
                                                                      m_encoder, nullptr, "");
    // Locate makes the first location with UdpLocation(5 + 0), hence the 5. Both ports are in
    // network byte order, so they compare without conversion.
    EXPECT_EQ(job->GetFirstAddress().address.sin_port, peer.UdpLocation(5).address.sin_port);
    ASSERT_TRUE(RunToEnd(job));
    ASSERT_EQ(Connects().size(), 1u);
    EXPECT_EQ(std::get<7>(Connects()[0]), 2);
    EXPECT_EQ(MemberOrder(peer.BodiesOf("message").at(0)),
              (std::vector<std::string>{"command", "message_id", "uid", "to", "codec", "duration", "codec_header"}));
}

// The end of a message: accepted marks its item sent; lost packets, however many locations report them, start one
// resend; so does a recipient without locations that wants undelivered messages sent again.
TEST_F(SignallingTest, TheEndOfAMessageMarksItSentOrStartsOneResend) {
    // `locations` says how many of the two peers bob is reachable at. `undelivered` and `marked`
    // are the calls one case adds, not totals.
    struct Case {
        const char* name;
        PeerAnswer answer;
        const char* error;
        int locations;
        std::uint32_t features;
        std::size_t undelivered;
        std::size_t marked;
    };
    const auto key = test::SharedKeyPair(2048);
    PlayedPeer& first = Peer("bob", key);
    PlayedPeer& second = Peer("bob", key);
    const auto bob = Located(m_bob, {&first});
    for (const Case& c : {
             Case{"accepted", PeerAnswer::Success, "", 2, 0, 0, 1},
             Case{"lost packets twice", PeerAnswer::Error, "lost packets", 2, 0, 1, 0},
             Case{"another refusal", PeerAnswer::Error, "invalid", 2, 0, 0, 0},
             Case{"no location, resend wanted", PeerAnswer::Success, "", 0, 0x2, 1, 0},
             Case{"no location", PeerAnswer::Success, "", 0, 0x1, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        const std::size_t undelivered = Calls("OnMessageOutUndelivered");
        // "out" is the id SentMessage gives the history item, so the note counted here belongs to
        // the message being ended.
        const std::size_t marked = Noted("setDeliveryStatus out 8");
        first.SetAnswerTo("end_message", c.answer, c.error);
        second.SetAnswerTo("end_message", c.answer, c.error);
        // Shrinking to 0 leaves bob with an empty list of locations; Locate then keeps the public
        // key he had from before.
        std::vector<PlayedPeer*> peers{&first, &second};
        peers.resize(static_cast<std::size_t>(c.locations));
        Locate(*bob, peers);
        // Bob is shared by the cases, so his features are set anew each time. Without a location,
        // 0x2 leads to a resend and 0x1 does not.
        bob->SetFeatures(c.features);
        const auto message = SentMessage(bob);
        ASSERT_TRUE(RunToEnd(std::make_shared<CNetworkMessageDisconnect>(&m_client, m_link, Items{bob}, message)));
        EXPECT_EQ(Calls("OnMessageOutUndelivered") - undelivered, c.undelivered);
        EXPECT_EQ(Noted("setDeliveryStatus out 8") - marked, c.marked);
        // Ending a message uses neither of the connect reports and posts no further job, whatever
        // the answer was. These totals run over the cases so far and stay at 0.
        EXPECT_EQ(Calls("OnMessageOutConnected") + Calls("OnMessageOutConnectRefused"), 0u);
        EXPECT_EQ(Calls("PostNetworkJob"), 0u);
    }
    EXPECT_EQ(first.BodiesOf("end_message").front(),
              R"({"command":"end_message","message_id":"4242","to":"bob","size":3})");
}

// The pause hands the tunnel a fresh uid; any refusal but lost packets starts the paused message's resend, and so
// does a pause that no location answers: nothing that went through the tunnel is known to have arrived.
TEST_F(SignallingTest, APauseRefusedForAnotherReasonThanLostPacketsOrNotAnsweredStartsAResend) {
    // `text` is the error text for an Error answer and the whole reply for a Body answer.
    struct Case {
        PeerAnswer answer;
        const char* text;
        std::size_t undelivered;
    };
    PlayedPeer& peer = Peer("bob");
    const auto bob = Located(m_bob, {&peer});
    // One paused message serves the five cases. It is reported undelivered again in each of the
    // last three, so an earlier report does not hold back a later one.
    const auto paused = SentMessage(bob);
    for (const Case& c : {Case{PeerAnswer::Success, "", 0}, Case{PeerAnswer::Error, "lost packets", 0},
                          Case{PeerAnswer::Error, "invalid", 1}, Case{PeerAnswer::Body, R"({"timestamp":1})", 1},
                          Case{PeerAnswer::Silence, "", 1}}) {
        SCOPED_TRACE(c.text);
        peer.SetAnswerTo("message_pause", c.answer, c.text);
        const std::size_t undelivered = Calls("OnMessageOutUndelivered");
        // A new pre-set-up for each case, so that the uid compared below cannot be left over from
        // the case before.
        auto presetup = std::make_shared<MESSAGING::CMessageOut>(&m_client, m_fake.Wire(), bob, m_link);
        presetup->SetLocation(peer.UdpLocation(5));
        const auto job = std::make_shared<CNetworkMessagePause>(&m_client, presetup, nullptr, paused);
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_EQ(Calls("OnMessageOutUndelivered") - undelivered, c.undelivered);
        // Read from the job itself, because the front of the peer's list would be the first case's
        // body each time.
        const Json::Value body = Parsed(job->GetBody());
        EXPECT_EQ(body["uid"].asString().size(), 32u);
        EXPECT_EQ(body["uid"].asString(), presetup->Uid());
    }
    EXPECT_EQ(MemberOrder(peer.BodiesOf("message_pause").front()),
              (std::vector<std::string>{"command", "to", "uid", "eid", "size"}));
    // The size is the paused message's three sent packets; the pre-set-up was given none.
    EXPECT_EQ(Parsed(peer.BodiesOf("message_pause").front())["size"].asInt(), 3);
}

}  // namespace
