/*
 * Drives the controller's sending of voice on null sound devices, from the press of the talk
 * button to the end of the message. A test signs in with SignIn, makes contacts present, and calls
 * Talk and Release, which run the controller's calls on another thread while the test clock moves.
 * Posted jobs are held, so a test plays the service's part itself by calling
 * OnMessageOutConnected, OnMessageOutConnectRefused or OnMessageOutInterrupted. Results are read
 * from the message manager, the capture chain, the log and the counts of posted jobs. Those counts
 * and contacts last for the whole test, so tests that loop over cases compare against a count
 * taken at the start of the turn.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CaptureEnd.h"
#include "audio/CAudioChain.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioSourceFileWin32.h"
#include "audio/CRecordAmplifier.h"
#include "audio/CSpeexPreprocessor.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CAudioOutSaver.h"
#include "history/CHistoryItem.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/CNetworkMessageConnect.h"
#include "messaging/CNetworkMessageConnectInAdvance.h"
#include "messaging/CNetworkMessageDisconnect.h"
#include "platform/audio/NullAudio.h"
#include "session/CNetworkCheckMyKey.h"
#include "session/CNetworkCheckUser.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;
using MESSAGING::CMessageOut;

// The limit in milliseconds given to RunUntil, two minutes, for waits that end once enough audio
// has been captured or sent.
constexpr std::uint64_t kOutgoingVoiceLimitMs = 120000;
// Opus, Speex and AMR.
constexpr std::uint32_t kAllCodecs = 1 | 2 | 4;

// Alice's controller in a session, on the null sound devices; her contacts' presence is what each test gives them.
class OutgoingVoiceTest : public ControllerFixture {
protected:
    // The member m_audio is built before this body runs, so the controller already finds the null
    // devices when Init looks for sound systems.
    OutgoingVoiceTest() {
        MakeController().Init();
        // No talk-start sound: capture starts with the transmission.
        m_controller->GetSettings()->SetSoundPath(2, L"");
    }
    // The controller belongs to the base class and would otherwise outlive m_audio, which is
    // destroyed as soon as this body ends. Releasing it here keeps the null devices standing until
    // it is gone.
    ~OutgoingVoiceTest() override { ReleaseController(); }

    // Signed in as a logon leaves the session, without the service's answers, which the test clock cannot wait
    // for. The requests are held: run, they would fail for want of a supernode at a moment of the real clock's and
    // take recipients out of a message while the test looks at it; a test gives their answers itself.
    void SignIn() {
        // The name comes before the history, which is kept per user, and the log lines that end in
        // "vs alice" show it too. Held jobs still count in Posted, so a test can check that a
        // request was made without it being run.
        m_controller->SetUsername("alice");
        m_controller->MakeUserHistory();
        m_controller->SetSessionState(SessionState::SignedIn);
        m_controller->holdJobs = true;
    }
    // Alice's contact of that name, offline until a test makes it present.
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name) {
        // The reference is to the map's own slot, which operator[] creates as null for a new name
        // and the next lines fill. A name therefore gives the same object for the whole test, with
        // whatever presence, status or key an earlier step left on it.
        auto& contact = m_contacts[name];
        if (!contact) {
            contact = std::make_shared<BUDDY_::CBuddy>(name, m_modelLock);
        }
        return contact;
    }
    // The contact as the service reports it present with `status`, able to decode every codec.
    std::shared_ptr<BUDDY_::CBuddy> Present(const std::wstring& name, int status = 2) {
        // Works on the shared contact, so a second call changes the status of the same bob. Flag
        // and status are both needed: with status 2 but no flag, Talk to an ordinary user's
        // contact ends in "No active buddies".
        auto contact = Contact(name);
        contact->SetPresenceFlag(true);
        contact->SetStatusInfo(CStatusRecord{L"", status});
        contact->SetFeatureMask(kAllCodecs);
        contact->SetCr(100);
        return contact;
    }
    // Stands for the encoder that a connect answer brings along. Each call makes a new one, so a
    // test that compares pointers or packet durations has to keep its own.
    std::shared_ptr<CAudioFilterOpusInflateWin32> Encoder() {
        auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(m_controller.get());
        encoder->Configure(false, false, 100, CodecSettings());
        return encoder;
    }
    // The push-to-talk form, on a thread of the layer, so that the clock moves while the devices open.
    std::shared_ptr<CMessageOut> Talk(const std::vector<Item>& recipients, const Item& addressed = nullptr) {
        // The lambda borrows the arguments and m_error by reference. They stay valid because this
        // method does not return before the call has given its result.
        auto call = CallOnLayerThread(
            [&] { return m_controller->MessageOutBegin(recipients, nullptr, addressed, nullptr, "", m_error); });
        EXPECT_TRUE(RunUntilReturned(*m_clock, call));
        return call.get();
    }
    // Stops on a layer thread for the same reason as Talk. The returned true merely gives the wait
    // a result. It may follow a refused Talk too, as in the loop over contact states.
    void Release() {
        auto call = CallOnLayerThread([this] {
            m_controller->StopTransmit();
            return true;
        });
        EXPECT_TRUE(RunUntilReturned(*m_clock, call));
    }
    // The address given in the answers that tests make up. Socket addresses hold host and port in
    // network byte order, hence htonl and htons.
    CNetworkLocation ServiceLocation() const {
        CNetworkLocation location;
        location.address.sin_family = AF_INET;
        location.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        location.address.sin_port = htons(9);
        return location;
    }
    // The message now going out to this contact, or null, which the tests read as the contact
    // having been taken out of the transmission.
    std::shared_ptr<CMessageOut> Outgoing(const Item& contact) {
        return m_controller->GetMessageManager()->FindMessageOut(contact, std::string());
    }
    // The kinds of the capture chain's filters in the order audio passes them, so a comparison
    // checks the order as well. Without a chain the list is empty.
    std::vector<std::string> ChainKinds() {
        std::vector<std::string> kinds;
        if (const auto chain = m_controller->GetCaptureChain()) {
            for (const auto& filter : chain->GetFilters()) {
                kinds.push_back(KindOf(*filter));
            }
        }
        return kinds;
    }
    // Names a filter by its dynamic type; the first cast that succeeds decides.
    static std::string KindOf(CAudioFilter& filter) {
        if (dynamic_cast<CSpeexPreprocessor*>(&filter)) {
            return "denoise";
        }
        if (dynamic_cast<CRecordAmplifier*>(&filter)) {
            return "amplifier";
        }
        if (dynamic_cast<CAudioFilterInflateBase*>(&filter)) {
            return "codec";
        }
        if (dynamic_cast<CAudioOutSaver*>(&filter)) {
            return "saver";
        }
        if (dynamic_cast<CAudioEncipher*>(&filter)) {
            return "cipher";
        }
        if (dynamic_cast<controller::CaptureEnd*>(&filter)) {
            return "controller";
        }
        // A filter of some other class appears under its type name, so a comparison with the
        // expected kinds fails and shows which filter was unexpected.
        return typeid(filter).name();
    }

    // Declared first, so among this class's members it is the last to be destroyed.
    ScopedAudioSystems m_audio{{"null"}};
    std::wstring m_error;
    // One lock for all contacts and channels of a test, passed to each as it is made. It is set
    // here, before a test body can ask for a contact.
    BUDDY_::ModelLock m_modelLock = std::make_shared<THREAD_MISC::CLock>();
    std::map<std::wstring, std::shared_ptr<BUDDY_::CBuddy>> m_contacts;
};

TEST_F(OutgoingVoiceTest, PushToTalkWhileSigningInIsRefusedAndLogged) {
    m_controller->SetSessionState(SessionState::SigningIn);
    // The recipient list is empty as well, yet the error is about the session: the session is
    // checked first. With no addressed contact given, the log line says "<not set>".
    EXPECT_FALSE(Talk({}));
    EXPECT_EQ(m_error, L"Not signed in");
    EXPECT_EQ(Logged(L"MessageOutBegin to <not set>: err 'Not signed in'"), 1u);
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
}

TEST_F(OutgoingVoiceTest, AnEmptyListOrOneWhoseEveryRecipientIsAwayGivesNoMessageAndNoPendingRequest) {
    SignIn();
    // The same empty list as in the test before, but signed in, so now the list itself is the
    // reason for the refusal.
    EXPECT_FALSE(Talk({}));
    EXPECT_EQ(m_error, L"Empty recipients list");

    const auto bob = Contact(L"bob");
    // Neither contact was made present. Bob is also passed as the addressed item, which is why the
    // log line names him.
    EXPECT_FALSE(Talk({bob, Contact(L"carol")}, bob));
    EXPECT_EQ(m_error, L"No active buddies");
    EXPECT_EQ(Logged(L"MessageOutBegin to <bob>: err 'No active buddies'"), 1u);
    // A refused start must take back whatever it had begun: a request left pending would make the
    // controller look as if it were still talking.
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
    EXPECT_FALSE(m_controller->GetMessageManager()->HasOutgoing());
    EXPECT_FALSE(m_controller->GetCaptureChain());
}

// Nothing marks a contact present but its own live messages; a manager of the network talks to it all the same, and
// a list that no longer names the user a manager takes that back.
TEST_F(OutgoingVoiceTest, AManagerTalksToAnOnlineContactWithoutItsPresence) {
    SignIn();
    const auto dave = Contact(L"dave");
    // Status and codecs are set but the presence flag is left out on purpose, so Present cannot be
    // used here.
    dave->SetStatusInfo(CStatusRecord{L"", 2});
    dave->SetFeatureMask(kAllCodecs);
    EXPECT_FALSE(Talk({dave}));
    EXPECT_EQ(m_error, L"No active buddies");

    // The received list holds no contacts; what matters is its manager entry. Dave is handed to
    // Talk directly and need not be in the list.
    m_controller->OnBuddyListReceived(R"({"contact_list":[],"manager":true})", true);
    ASSERT_TRUE(Talk({dave})) << WideToUtf8(m_error);
    Release();

    // This list has no manager entry at all, and its absence is enough to withdraw the right.
    m_controller->OnBuddyListReceived(R"({"contact_list":[]})", true);
    EXPECT_FALSE(Talk({dave}));
    EXPECT_EQ(m_error, L"No active buddies");
}

TEST_F(OutgoingVoiceTest, StandbyTakesAMessageExceptInRadioGatewayModeAndOfflineNever) {
    SignIn();
    struct Case {
        int status;
        bool gateway;
        bool taken;
    };
    // Status 1 is tried both ways and is taken without gateway mode but refused with it. Status 2
    // in gateway mode shows that the mode alone refuses nobody. Status 5 is taken, while 6 and 7
    // are refused even without the mode.
    for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{2, true, true}, Case{5, false, true},
                          Case{6, false, false}, Case{7, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.status << (c.gateway ? " gateway" : ""));
        m_controller->gateway = c.gateway;
        const auto message = Talk({Present(L"bob", c.status)});
        EXPECT_EQ(message != nullptr, c.taken) << WideToUtf8(m_error);
        EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), c.taken ? 1 : 0);
        // Runs after refused starts as well, and the count must be back at 0 or the next case
        // would start from a wrong value.
        Release();
        EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
    }
}

TEST_F(OutgoingVoiceTest, TheMicrophoneChainEndsAtTheControllerWithDenoiseAndTheAmplifierOnlyWhenAsked) {
    SignIn();
    struct Case {
        bool denoise;
        int gainDb;
        std::vector<std::string> kinds;
    };
    // A gain of 0 dB leaves the amplifier out altogether, and 6 dB puts it ahead of the codec,
    // where the audio is not yet encoded. Denoise, when on, comes before both.
    const Case cases[] = {
        {false, 0, {"codec", "saver", "controller"}},
        {false, 6, {"amplifier", "codec", "saver", "controller"}},
        {true, 6, {"denoise", "amplifier", "codec", "saver", "controller"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.denoise << " " << c.gainDb);
        m_controller->GetSettings()->SetDenoise(c.denoise);
        m_controller->GetSettings()->SetRecordAmplifierGain(c.gainDb);
        ASSERT_TRUE(Talk({Present(L"bob")}));
        EXPECT_EQ(ChainKinds(), c.kinds);
        Release();
        EXPECT_TRUE(ChainKinds().empty());
    }
}

// Only the business edition hands the recipient the content key with the message: there the chain enciphers, and
// elsewhere it does not, since no recipient could decipher what it sent.
TEST_F(OutgoingVoiceTest, OnlyTheBusinessEditionEnciphersTheMicrophonesAudio) {
    SignIn();
    m_controller->GetSettings()->SetDenoise(false);
    for (const bool business : {true, false}) {
        SCOPED_TRACE(business);
        SetBusinessEdition(business);
        ASSERT_TRUE(Talk({Present(L"bob")}));
        // The kinds are copied while the chain stands and the edition flag is on. The flag is a
        // process-wide one, not part of the controller, so it is put back at once, before the
        // checks.
        const auto kinds = ChainKinds();
        SetBusinessEdition(false);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "cipher"), business ? 1 : 0);
        Release();
    }
}

// The null microphone's audio goes through the chain into bob's message and its history item while the connect request
// waits for its answer.
TEST_F(OutgoingVoiceTest, CapturedPacketsReachTheMessageAndItsHistoryItem) {
    SignIn();
    m_controller->GetSettings()->SetDenoise(false);
    const auto bob = Present(L"bob");
    const auto message = Talk({bob}, bob);
    ASSERT_TRUE(message) << WideToUtf8(m_error);
    // The request is posted but held, so everything captured below is stored in the message before
    // any answer has come.
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnect>(), 1u);
    EXPECT_EQ(m_controller->GetMessageManager()->GetState(), 2u);
    EXPECT_FALSE(message->GetMessageId().empty());
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return message->GetStoredCount() >= 5; }, kOutgoingVoiceLimitMs))
        << message->GetStoredCount();
    const auto item = std::dynamic_pointer_cast<CAudioOutHistoryItem>(message->GetHistoryItem());
    ASSERT_TRUE(item);
    // Asks for one packet less than the five waited for: with packets of 60 ms, for instance, the
    // item must hold at least 240 ms.
    EXPECT_GE(item->GetDuration(), 4 * message->GetPacketDuration());
    Release();
    EXPECT_EQ(m_controller->GetMessageManager()->GetState(), 0u);
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
}

TEST_F(OutgoingVoiceTest, AMicrophoneThatDoesNotOpenLeavesNothingBehind) {
    SignIn();
    // Fails the capture side alone; playback still opens, so the refusal can come from nothing but
    // the microphone.
    plat::NullAudio::Instance().SetOpenResult([](plat::AudioFlow flow, const plat::WAVEFORMATEX&) -> plat::MMRESULT {
        return flow == plat::AudioFlow::Capture ? plat::MMSYSERR_ERROR : plat::MMSYSERR_NOERROR;
    });
    const auto bob = Present(L"bob");
    EXPECT_FALSE(Talk({bob, Present(L"carol")}));
    EXPECT_EQ(m_error, L"Failed to create audio chain");
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
    EXPECT_FALSE(m_controller->GetMessageManager()->HasOutgoing());
    EXPECT_FALSE(m_controller->GetCaptureChain());
    // The chain has to stand before any recipient is asked to connect, so nobody is told of a
    // message that could carry no sound.
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnect>(), 0u);
}

TEST_F(OutgoingVoiceTest, AFileThatDoesNotOpenFailsTheSourceChainAndIsLoggedWithTheContact) {
    SignIn();
    const auto bob = Present(L"bob");
    auto source = std::make_shared<CAudioSourceFileWin32>(m_controller.get());
    source->SetFile(L"/nonexistent/voice.wav", 0, 0, 0, false);
    std::wstring error;
    // This form takes one contact and a ready source, and runs on the test's own thread. Its log
    // line differs as well: "to bob: error" here, "to <bob>: err" from the push-to-talk form.
    EXPECT_FALSE(m_controller->MessageOutBegin(Item(bob), source, error));
    EXPECT_EQ(error, L"Failed to create audio chain");
    EXPECT_EQ(Logged(L"MessageOutBegin to bob: error 'Failed to create audio chain'"), 1u);
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 0);
    EXPECT_FALSE(m_controller->GetMessageManager()->HasOutgoing());
}

TEST_F(OutgoingVoiceTest, ADirectContactWithAPresetUpTunnelConnectsAtOnceWithoutAConnectRequest) {
    SignIn();
    m_controller->GetSettings()->SetDenoise(false);
    const auto bob = Present(L"bob");
    const auto tunnelEncoder = Encoder();
    const auto cipher = std::make_shared<CAudioEncipher>(m_controller.get());
    const CNetworkLocation location = ServiceLocation();
    // No message is going out yet, so this answer leaves a tunnel ready under the id 7001. The
    // argument after the location is 2 here, and 1 in the tests where the answer belongs to a
    // running message.
    m_controller->OnMessageOutConnected(bob, tunnelEncoder, cipher, "7001", "", location, 2, 0, "");
    ASSERT_TRUE(m_controller->GetMessageManager()->GetTunnels()->FindOutTunnel(bob));
    // Counted before talking, so that the later check shows that Talk itself added no connect
    // request.
    const std::size_t connects = m_controller->Posted<CNetworkMessageConnect>();

    const auto message = Talk({bob});
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetMessageId(), "7001");
    EXPECT_TRUE(message->IsViaTunnel());
    EXPECT_TRUE(message->IsConnected()) << "connected at once";
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnect>(), connects);
    // The cipher comes after the saver, so the history keeps the encoded audio as it was before
    // enciphering. With denoise off and no amplifier the cipher is the third filter, index 2 in
    // the next check.
    EXPECT_EQ(ChainKinds(), (std::vector<std::string>{"codec", "saver", "cipher", "controller"}));
    EXPECT_EQ(m_controller->GetCaptureChain()->GetFilters()[2], cipher) << "the tunnel's own cipher";
    Release();
}

TEST_F(OutgoingVoiceTest, ReleasingWithVoiceActivationReturnsToListening) {
    SignIn();
    m_controller->vox = true;
    m_controller->GetSettings()->SetVoxEnabled(true);
    // The gate has to be open before talking, since the return to listening after the release is
    // what this test looks at.
    m_controller->Gate().SetCondition1(true);
    m_controller->Gate().SetCondition3(true);
    m_controller->Gate().SetCondition4(true);
    ASSERT_TRUE(m_controller->Gate().IsOpen());
    ASSERT_TRUE(Talk({Present(L"bob")}));
    // Taken after Talk, so the one start added by Release is the return to listening.
    const int starts = m_controller->recordingStarts;
    Release();
    EXPECT_EQ(m_controller->recordingStarts, starts + 1);
    EXPECT_FALSE(m_controller->GetMessageManager()->HasOutgoing());

    // Voice activation switched off: its listening chain goes with it.
    m_controller->vox = false;
    // Sets up listening by hand, so that the second Release has a chain to take away. The count
    // stays at starts + 1 from here to the end.
    ASSERT_TRUE(m_controller->StartRecording(false));
    ASSERT_TRUE(Talk({Present(L"bob")}));
    Release();
    EXPECT_EQ(m_controller->recordingStarts, starts + 1) << "without voice activation the microphone stops";
    EXPECT_FALSE(m_controller->GetCaptureChain());
}

TEST_F(OutgoingVoiceTest, StoppingTheMessageToOneRecipientAnswersItsAlertAndTellsWhenNoneIsLeft) {
    SignIn();
    const auto bob = Present(L"bob");
    const auto carol = Present(L"carol");
    auto& alerts = *m_controller->GetCallAlertQueue();
    ASSERT_TRUE(Talk({bob, carol}));
    // Received while talking: the start of the transmission answered the ones before.
    ASSERT_TRUE(alerts.Add(bob, L"", L"call me", 1, {1}, {1}, 1, 2, "", "", ""));
    // The result tells whether nobody is left. Null removes nobody and gives false, bob leaves
    // carol and gives false, and carol, the last one, gives true.
    EXPECT_FALSE(m_controller->StopMessageOutTo(nullptr));
    EXPECT_FALSE(m_controller->StopMessageOutTo(bob));
    EXPECT_FALSE(Outgoing(bob));
    EXPECT_TRUE(Outgoing(carol));
    EXPECT_EQ(alerts.FindByContact(bob), nullptr);
    EXPECT_EQ(alerts.GetCount(), 1) << "still listed in the alert window";
    EXPECT_TRUE(m_controller->StopMessageOutTo(carol));
    EXPECT_FALSE(m_controller->GetMessageManager()->HasOutgoing());
    Release();
}

TEST_F(OutgoingVoiceTest, UnableToVerifyPostsOneKeyCheckAndStillRemovesTheRecipient) {
    SignIn();
    const auto bob = Present(L"bob");
    const auto carol = Present(L"carol");
    const auto message = Talk({bob, carol});
    ASSERT_TRUE(message);
    // Fetched while bob is still a recipient: after the refusal the lookup gives null, and the
    // refusal needs the message's id.
    const auto bobs = Outgoing(bob);
    ASSERT_TRUE(bobs);
    m_controller->OnMessageOutConnectRefused(bob, bobs->GetMessageId(), "", false, "unable to verify", 0);
    EXPECT_EQ(m_controller->Posted<CNetworkCheckMyKey>(), 1u);
    EXPECT_FALSE(Outgoing(bob));
    EXPECT_TRUE(Outgoing(carol));
    // The count is of talk requests and not of recipients, so it stays at 1 while carol is still
    // being talked to, and the talk button is not released.
    EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), 1);
    EXPECT_EQ(m_controller->talkReleases, 0);
    Release();
}

TEST_F(OutgoingVoiceTest, KeyRefusalsForgetTheRecipientsKey) {
    SignIn();
    for (const char* reason : {"invalid", "unable to decrypt"}) {
        const auto bob = Present(L"bob");
        // Set anew on each turn, because the refusal of the turn before removed it and Present
        // does not restore it. Any key will do, so the controller's own is used.
        bob->SetPublicKey(m_controller->GetRsa());
        ASSERT_TRUE(Talk({bob}));
        m_controller->OnMessageOutConnectRefused(bob, Outgoing(bob)->GetMessageId(), "", false, reason, 0);
        EXPECT_FALSE(bob->GetPublicKey()) << reason;
        Release();
    }
    // These two reasons concern the recipient's key; the check of the user's own key belongs to
    // "unable to verify".
    EXPECT_EQ(m_controller->Posted<CNetworkCheckMyKey>(), 0u);
}

TEST_F(OutgoingVoiceTest, TheLastRefusalReleasesTheTalkButtonAndPlaysTheRefusalSoundOnce) {
    SignIn();
    const auto bob = Present(L"bob");
    const auto carol = Present(L"carol");
    ASSERT_TRUE(Talk({bob, carol}));
    // Bob's id also serves for carol's refusals below: the recipients of one transmission share
    // its id, and the contact tells them apart.
    const std::string id = Outgoing(bob)->GetMessageId();
    m_controller->OnMessageOutConnectRefused(bob, id, "", false, "busy", 0);
    EXPECT_EQ(m_controller->talkReleases, 0);
    m_controller->OnMessageOutConnectRefused(carol, id, "", false, "busy", 0);
    EXPECT_EQ(m_controller->talkReleases, 1);
    // A late repeat for a recipient who is already gone. It finds nobody left and logs that again,
    // making two log lines, but the sound has been played and must not play twice.
    m_controller->OnMessageOutConnectRefused(carol, id, "", false, "busy", 0);
    const auto sounds = m_controller->Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 4), 1);
    EXPECT_EQ(Logged(L"no active contacts - release PTT"), 2u);
    Release();
}

TEST_F(OutgoingVoiceTest, AnAnswerBindsTheRecipientAndOnlyADirectContactGetsATunnelPrepared) {
    SignIn();
    m_controller->GetSettings()->SetPresetupEnabled(true);
    const auto bob = Present(L"bob");
    ASSERT_TRUE(Talk({bob}));
    const auto message = Outgoing(bob);
    const auto encoder = Encoder();
    const CNetworkLocation location = ServiceLocation();

    // The channel is present and available like bob, so its kind is what keeps a tunnel from being
    // prepared. It answers first, while the count of announcements is still 0.
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"news", 0, m_modelLock);
    channel->SetPresenceFlag(true);
    channel->SetStatusInfo(CStatusRecord{L"", 2});
    m_controller->OnMessageOutConnected(channel, encoder, nullptr, message->GetMessageId(), "", location, 1, 0, "");
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnectInAdvance>(), 0u) << "a channel";

    std::shared_ptr<CNetworkMessageConnectInAdvance> announcement;
    // Catches the announcement as it is posted, since the jobs are held and the count alone would
    // not show its codec header. The hook refers to a local variable, so it is cleared right after
    // the call.
    m_controller->onPost = [&announcement](const std::shared_ptr<CNetworkJob>& job) {
        if (auto setup = std::dynamic_pointer_cast<CNetworkMessageConnectInAdvance>(job)) {
            announcement = std::move(setup);
        }
    };
    m_controller->OnMessageOutConnected(bob, encoder, nullptr, message->GetMessageId(), "", location, 1, 0, "");
    m_controller->onPost = nullptr;
    ASSERT_TRUE(announcement);
    EXPECT_FALSE(announcement->GetCodecHeader().empty()) << "the recipient cannot decode a tunnel without it";
    EXPECT_TRUE(message->IsConnected());
    EXPECT_EQ(message->GetPacketDuration(), encoder->GetPacketDuration());
    EXPECT_EQ(message->GetChainHead(), encoder) << "a resend announces the message with its encoder's codec";
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnectInAdvance>(), 1u);
    // The same answer once more: the tunnel is already asked for, so the count must stay at 1.
    m_controller->OnMessageOutConnected(bob, encoder, nullptr, message->GetMessageId(), "", location, 1, 0, "");
    EXPECT_EQ(m_controller->Posted<CNetworkMessageConnectInAdvance>(), 1u) << "requested once";
    Release();
}

TEST_F(OutgoingVoiceTest, AConnectedMessageEndsWithADisconnectAndOneThatNeverConnectedMarksItsItemFailed) {
    SignIn();
    m_controller->GetSettings()->SetPresetupEnabled(false);
    const auto bob = Present(L"bob");
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        const std::size_t disconnects = m_controller->Posted<CNetworkMessageDisconnect>();
        const auto message = Talk({bob});
        ASSERT_TRUE(message);
        if (connected) {
            const auto encoder = Encoder();
            m_controller->OnMessageOutConnected(bob, encoder, nullptr, message->GetMessageId(), "", ServiceLocation(),
                                                1, 0, "");
        }
        Release();
        // A recipient that never connected has nothing to be disconnected from, so just the
        // connected turn adds a job.
        EXPECT_EQ(m_controller->Posted<CNetworkMessageDisconnect>(), disconnects + (connected ? 1 : 0));
        ASSERT_TRUE(message->GetHistoryItem());
        // Compares two truths: the item has the failed status 0xFF0000 exactly when no answer
        // came. Connected gives false on both sides, not connected gives true on both.
        EXPECT_EQ(message->GetHistoryItem()->GetDeliveryStatus() == 0xFF0000u, !connected);
        EXPECT_GE(Logged(L"OnMessageOutStop [" + Utf8ToWide(message->GetMessageId()) + L"] called"), 1u);
    }
}

// Lost packets are resent through the postage queue; a direct contact's state is read again first.
TEST_F(OutgoingVoiceTest, AnUndeliveredMessageIsQueuedForResendAndOnlyADirectContactIsCheckedAgain) {
    SignIn();
    const auto bob = Present(L"bob");
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"news", 0, m_modelLock);
    struct Case {
        Item recipient;
        bool resend;
        std::size_t checks;
    };
    // Bob with a resend is checked once. Without a resend there is no reason to read his state
    // again, and a channel is not a user that could be checked.
    for (const Case& c : {Case{bob, true, 1}, Case{bob, false, 0}, Case{channel, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << WideToUtf8(c.recipient->GetName()) << c.resend);
        const std::size_t checks = m_controller->Posted<CNetworkCheckUser>();
        // Built directly and not through Talk, so no capture runs and the message is unknown to
        // the manager; the callback gets all it needs from the message and the flag.
        const auto message = std::make_shared<CMessageOut>(
            m_controller.get(), m_controller->GetMessageManager()->MessageServices(), c.recipient, nullptr);
        message->SetMessageId("5150");
        m_controller->OnMessageOutUndelivered(message, c.resend);
        EXPECT_EQ(m_controller->Posted<CNetworkCheckUser>(), checks + c.checks);
    }
}

TEST_F(OutgoingVoiceTest, SoloModeMakesTheUserAvailableUnlessWearingHeadphones) {
    SignIn();
    struct Case {
        int own;
        int after;
    };
    // Own statuses 3 and 4 become 2, and 2 stays as it is. Status 5 is the exception that solo
    // mode leaves alone.
    for (const Case& c : {Case{3, 2}, Case{4, 2}, Case{2, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.own);
        (*m_controller->GetSoloManagerRef())->Stop();
        // Solo mode was stopped just before, so that the promotion below starts afresh and the
        // status set here is not changed by the contact of the last turn.
        m_controller->SetStatus(CStatusRecord{L"", c.own}, false, true);
        (*m_controller->GetSoloManagerRef())->PromoteSolo(Present(L"bob"));
        EXPECT_EQ(m_controller->GetStatusCode(), c.after);
        // The stored status has to follow the current one, or the change would be lost when the
        // stored one is applied again.
        EXPECT_EQ(m_controller->GetStoredStatus().code, c.after);
    }
}

// A cut by the supernode ends the message: another speaker's name is a refusal that leaves nobody to talk to, the
// user's own name (another instance of the user took over) drops the message without its end.
TEST_F(OutgoingVoiceTest, AnInterruptionByAnotherUserIsARefusalAndByTheUserHimselfADrop) {
    SignIn();
    m_controller->GetSettings()->SetPresetupEnabled(false);
    const auto bob = Present(L"bob");
    struct Case {
        std::wstring speaker;
        bool refused;
    };
    // The user signed in as "alice", so "ALICE" shows that the names are compared without regard
    // to case.
    for (const Case& c : {Case{L"carol", true}, Case{L"ALICE", false}}) {
        SCOPED_TRACE(WideToUtf8(c.speaker));
        const std::size_t disconnects = m_controller->Posted<CNetworkMessageDisconnect>();
        const int releases = m_controller->talkReleases;
        const auto message = Talk({bob});
        ASSERT_TRUE(message);
        const std::wstring id = Utf8ToWide(message->GetMessageId());
        m_controller->OnMessageOutConnected(bob, Encoder(), nullptr, message->GetMessageId(), "", ServiceLocation(), 1,
                                            0, "");
        m_controller->OnMessageOutInterrupted(message, c.speaker);
        EXPECT_EQ(Logged(L"OnMessageOutInterrupted: NewSpeaker " + c.speaker + L" vs alice"), 1u);
        EXPECT_FALSE(Outgoing(bob)) << "the message ended";
        // A refusal ends the talk request along with the message. A drop leaves the request at 1
        // until Release, because the button counts as still held.
        EXPECT_EQ(m_controller->GetPendingTalkRequestCount(), c.refused ? 0 : 1);
        EXPECT_EQ(m_controller->talkReleases, releases + (c.refused ? 1 : 0)) << "nobody is left to talk to";
        EXPECT_EQ(m_controller->Posted<CNetworkMessageDisconnect>(), disconnects + (c.refused ? 1 : 0));
        // The log grows over both turns, so the lines are looked up by message id. Each turn must
        // have one of the two endings and not the other.
        EXPECT_EQ(Logged(L"OnMessageOutStop [" + id + L"] called"), c.refused ? 1u : 0u) << "its end is recorded";
        EXPECT_EQ(Logged(L"KillMessageOut [" + id + L"]"), c.refused ? 0u : 1u);
        const auto item = std::dynamic_pointer_cast<CAudioOutHistoryItem>(message->GetHistoryItem());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetReachedCount(), 0) << "bob did not hear it to its end";
        Release();
    }
}

// The recipient's or the user's limit cuts a long transmission on the capture thread; its end is recorded.
TEST_F(OutgoingVoiceTest, TheDurationLimitEndsALongTransmission) {
    Json::Value policy;
    policy["maxVoiceMessageDuration"] = 1;
    // One unit of the policy is 1000 ms, as the check below shows. The talk-start sound is cleared
    // again after the load, so that capture still begins with the transmission.
    m_controller->GetSettings()->Load(L"", policy);
    m_controller->GetSettings()->SetSoundPath(2, L"");
    ASSERT_EQ(m_controller->GetSettings()->GetMaxVoiceMessageDurationMs(), 1000u);
    SignIn();
    m_controller->GetSettings()->SetPresetupEnabled(false);
    const auto bob = Present(L"bob");
    const auto message = Talk({bob});
    ASSERT_TRUE(message);
    m_controller->OnMessageOutConnected(bob, Encoder(), nullptr, message->GetMessageId(), "", ServiceLocation(), 1, 0,
                                        "");
    // The test does not release here: the message must go away by itself while the clock runs.
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return !Outgoing(bob); }, kOutgoingVoiceLimitMs));
    // The limit must not be overshot by a packet: with packets of 60 ms, for instance, at most 16
    // may be sent, which is 960 ms.
    EXPECT_LE(message->GetSentCount() * message->GetPacketDuration(), 1000u);
    // The limit ends the message through the same path as an interruption, but with no speaker's
    // name in the log line. It counts as a refusal, hence the released talk button and the one
    // disconnect.
    EXPECT_EQ(Logged(L"OnMessageOutInterrupted: NewSpeaker  vs alice"), 1u);
    EXPECT_EQ(m_controller->talkReleases, 1);
    EXPECT_EQ(m_controller->Posted<CNetworkMessageDisconnect>(), 1u);
    Release();
}

// Starting to talk marks the talk-start sound and the addressed item, and answers the recipients' call alerts.
TEST_F(OutgoingVoiceTest, ATransmissionMarksItsItemsAndAnswersTheRecipientsCallAlerts) {
    SignIn();
    const auto bob = Present(L"bob");
    const auto carol = Present(L"carol");
    auto* alerts = m_controller->GetCallAlertQueue();
    for (const auto& sender : {bob, carol}) {
        // Both alerts are added before talking, since it is the start of the transmission that
        // answers them.
        ASSERT_TRUE(alerts->Add(sender, L"", L"call me", 1, {}, {}, 0, -1, "", "", ""));
    }
    ASSERT_TRUE(Talk({bob}, bob));
    EXPECT_TRUE(bob->HasAddressedMark());
    EXPECT_FALSE(bob->HasTalkStartSoundMark()) << "no talk-start sound is set";
    EXPECT_FALSE(alerts->FindByContact(bob)) << "talking to bob answers his alert";
    EXPECT_TRUE(alerts->FindByContact(carol));
    // Two were added and one is left: bob's answered alert has gone from the queue, and carol, who
    // is not talked to, keeps hers.
    EXPECT_EQ(alerts->GetCount(), 1);
    Release();
}

// With a talk-start sound the microphone waits for the service's answer, then for the sound to play; a sound that
// cannot play lets it capture at the answer.
TEST_F(OutgoingVoiceTest, WithATalkStartSoundCaptureStartsOnceTheAnswerCameAndTheSoundPlayed) {
    SignIn();
    m_controller->GetSettings()->SetPresetupEnabled(false);
    const auto bob = Present(L"bob");
    // A sound of about 660 ms.
    const std::string sound = std::string(TALVIK_AUDIO_FIXTURES) + "/hello_u8_8000_mono.wav";
    struct Case {
        std::string file;
        bool waitsForSound;
    };
    for (const Case& c : {Case{sound, true}, Case{(m_root / "missing.wav").string(), false}}) {
        SCOPED_TRACE(c.file);
        m_controller->GetSettings()->SetSoundPath(2, Utf8ToWide(c.file));
        const auto message = Talk({bob}, bob);
        ASSERT_TRUE(message) << WideToUtf8(m_error);
        EXPECT_TRUE(bob->HasTalkStartSoundMark());
        // State 1 while the microphone is held back, 2 once the answer has let the transmission go
        // on.
        EXPECT_EQ(m_controller->GetMessageManager()->GetState(), 1u);
        ASSERT_TRUE(RunFor(*m_clock, 300));
        EXPECT_EQ(message->GetStoredCount(), 0u) << "capture waits for the answer";
        // Given on a layer thread, because the answer may open the microphone and the clock has to
        // move meanwhile. The borrowed locals outlive the call, which is waited for below.
        auto answer = CallOnLayerThread([&] {
            m_controller->OnMessageOutConnected(bob, Encoder(), nullptr, message->GetMessageId(), "", ServiceLocation(),
                                                1, 0, "");
            return true;
        });
        ASSERT_TRUE(RunUntilReturned(*m_clock, answer));
        EXPECT_EQ(m_controller->GetMessageManager()->GetState(), 2u);
        ASSERT_TRUE(RunFor(*m_clock, 300));
        // 300 ms after the answer the sound of about 660 ms has some 360 ms left to play, so
        // nothing may have been sent. With the missing file there is nothing to wait for, and
        // packets must have gone out by now.
        EXPECT_EQ(message->GetSentCount() == 0, c.waitsForSound);
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return message->GetSentCount() > 0; }, kOutgoingVoiceLimitMs))
            << "captures once the sound has played";
        Release();
    }
}

}  // namespace
}  // namespace test
