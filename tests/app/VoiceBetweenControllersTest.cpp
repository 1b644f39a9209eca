#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "tests/app/ListeningController.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// Bob listens to alice and carol, who each list him and each other. They manage the network, so they talk to him
// before they heard from him (a contact counts as present once its voice played).
constexpr const char* kThreeAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob", "carol"], "manager": true},
                 {"name": "bob", "password": "b", "contacts": ["alice", "carol"]},
                 {"name": "carol", "password": "c", "contacts": ["bob", "alice"], "manager": true}]})";

// Three controllers signed in at the local service in this process, on the null sound devices: alice and carol talk,
// bob's controller decides what he hears.
class VoiceBetweenControllersTest : public ServiceControllerFixture {
protected:
    VoiceBetweenControllersTest() : ServiceControllerFixture(kThreeAccounts) {
        ReleaseController();
        m_alice = Make();
        m_bob = Make();
        m_carol = Make();
    }
    ~VoiceBetweenControllersTest() override {
        for (auto* controller : {&m_alice, &m_bob, &m_carol}) {
            EXPECT_TRUE(OnLayer([controller] {
                (*controller)->StopNetworkAndExecutors();
                controller->reset();
            }));
        }
    }

    void SetUp() override {
        struct Account {
            ListeningController* controller;
            std::wstring name;
            std::string password;
        };
        for (const Account& account : {Account{m_alice.get(), L"alice", "a"}, Account{m_bob.get(), L"bob", "b"},
                                       Account{m_carol.get(), L"carol", "c"}}) {
            ASSERT_TRUE(account.controller->SignIn(account.name, PasswordText(account.password), false));
            ASSERT_TRUE(RunUntilState([&account] {
                return account.controller->GetSessionState() == SessionState::SignedIn;
            })) << WideToUtf8(account.name);
        }
        ASSERT_TRUE(RunUntilState([this] { return Online(*m_alice, L"bob") && Online(*m_carol, L"bob"); }));
    }

    std::unique_ptr<ListeningController> Make() {
        auto controller = std::make_unique<ListeningController>(Servers());
        controller->GetLog()->AddDevice(m_sink);
        controller->InitSettingsAndLanguage();
        controller->Init();
        // Capture starts with the transmission.
        controller->GetSettings()->SetSoundPath(2, L"");
        return controller;
    }
    static bool Online(TestController& controller, const std::wstring& name) {
        const auto contact = controller.GetBuddyList()->FindBuddy(name);
        return contact && contact->GetStatusCode() == 2;
    }

    // Push-to-talk to bob, or to the contacts named, and its release, on a thread of the layer as the UI thread does
    // them; a row is pressed for one contact, the talk button for several.
    void Talk(TestController& from, const std::vector<std::wstring>& to = {L"bob"}) {
        std::wstring error;
        auto call = CallOnLayerThread([&] {
            std::vector<std::shared_ptr<BUDDY_::CItem>> recipients;
            for (const std::wstring& name : to) {
                recipients.push_back(from.GetBuddyList()->FindBuddy(name));
            }
            const auto addressed = recipients.size() == 1 ? recipients.front() : nullptr;
            return from.MessageOutBegin(recipients, nullptr, addressed, nullptr, "", error) != nullptr;
        });
        ASSERT_TRUE(RunUntilReturned(*m_clock, call));
        ASSERT_TRUE(call.get()) << WideToUtf8(error);
    }
    void Release(TestController& from) {
        auto call = CallOnLayerThread([&] {
            from.StopTransmit();
            return true;
        });
        ASSERT_TRUE(RunUntilReturned(*m_clock, call));
    }

    // A contact row stops alice's message to `name`, on a thread of the layer as the UI thread does.
    bool StopMessageOutTo(const std::wstring& name) {
        auto call =
            CallOnLayerThread([&] { return m_alice->StopMessageOutTo(m_alice->GetBuddyList()->FindBuddy(name)); });
        EXPECT_TRUE(RunUntilReturned(*m_clock, call));
        return call.get();
    }
    // The ends of alice's messages that reached their recipients' clients through the service's network.
    std::size_t Ends() const { return Logged(L"Received end_message"); }

    // Bob's message from `sender` (of that id, when given), once his controller holds one.
    std::shared_ptr<MESSAGING::CMessageIn> At(const std::wstring& sender, const std::string& id = {}) {
        return At(*m_bob, sender, id);
    }
    static std::shared_ptr<MESSAGING::CMessageIn> At(TestController& listener, const std::wstring& sender,
                                                     const std::string& id = {}) {
        const auto contact = listener.GetBuddyList()->FindBuddy(sender);
        return contact ? listener.GetMessageManager()->FindMessage(contact, id) : nullptr;
    }
    bool Plays(const std::shared_ptr<MESSAGING::CMessageIn>& message) { return Plays(*m_bob, message); }
    static bool Plays(TestController& listener, const std::shared_ptr<MESSAGING::CMessageIn>& message) {
        return message && listener.GetMessageManager()->IsPlaying(message.get());
    }
    // Runs the clock, taking bob's notifications on this thread, until `done` holds.
    bool RunAtBob(const std::function<bool()>& done) {
        return RunUntilState([&] {
            m_bob->TakeNotifications();
            return done();
        });
    }

    ScopedAudioSystems m_audio{{"null"}};
    std::unique_ptr<ListeningController> m_alice;
    std::unique_ptr<ListeningController> m_bob;
    std::unique_ptr<ListeningController> m_carol;
};

TEST_F(VoiceBetweenControllersTest, AMessageArrivingWhileAnotherPlaysWaitsAndPlaysAfterIt) {
    Talk(*m_alice);
    ASSERT_TRUE(RunAtBob([this] { return Plays(At(L"alice")); }));
    const auto first = At(L"alice");
    Talk(*m_carol);
    ASSERT_TRUE(RunAtBob([this] { return m_bob->GetMessageQueue().GetCount() == 1; }));
    const auto second = At(L"carol");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsQueued());
    EXPECT_FALSE(Plays(second)) << "alice still speaks";

    Release(*m_alice);
    ASSERT_TRUE(RunAtBob([&] { return Plays(second); })) << "carol's turn after alice's end";
    EXPECT_FALSE(Plays(first));
    EXPECT_EQ(m_bob->GetMessageQueue().GetCount(), 0u);
    Release(*m_carol);
}

TEST_F(VoiceBetweenControllersTest, WithMixingOnBothMessagesPlayAtOnce) {
    m_bob->SetMixingMode(true);
    Talk(*m_alice);
    ASSERT_TRUE(RunAtBob([this] { return Plays(At(L"alice")); }));
    Talk(*m_carol);
    ASSERT_TRUE(RunAtBob([this] { return Plays(At(L"carol")); }));
    EXPECT_TRUE(Plays(At(L"alice"))) << "mixed, not one by one";
    EXPECT_EQ(m_bob->GetMessageQueue().GetCount(), 0u);
    Release(*m_alice);
    Release(*m_carol);
}

TEST_F(VoiceBetweenControllersTest, SoloModeOnTheWaitingSenderStopsTheOtherAndStartsIt) {
    Talk(*m_alice);
    ASSERT_TRUE(RunAtBob([this] { return Plays(At(L"alice")); }));
    const auto first = At(L"alice");
    Talk(*m_carol);
    ASSERT_TRUE(RunAtBob([this] { return m_bob->GetMessageQueue().GetCount() == 1; }));
    const auto second = At(L"carol");

    (*m_bob->GetSoloManagerRef())->PromoteSolo(m_bob->GetBuddyList()->FindBuddy(L"carol"));
    ASSERT_TRUE(RunAtBob([&] { return Plays(second); }));
    EXPECT_FALSE(Plays(first)) << "solo mode refuses alice";
    Release(*m_alice);
    Release(*m_carol);
}

TEST_F(VoiceBetweenControllersTest, AVoiceMessageAnswersTheCallAlertItsRecipientSent) {
    const auto bob = m_alice->GetBuddyList()->FindBuddy(L"bob");
    const auto& alerts = *m_alice->GetCallAlertQueue();
    m_bob->SendCallAlert(m_bob->GetBuddyList()->FindBuddy(L"alice"), L"call me", "", false);
    ASSERT_TRUE(RunUntilState([&] { return alerts.FindByContact(bob) != nullptr; })) << "bob's alert reached alice";
    Talk(*m_alice);
    EXPECT_EQ(alerts.FindByContact(bob), nullptr);
    EXPECT_EQ(alerts.GetCount(), 0);
    EXPECT_TRUE(RunAtBob([this] { return Plays(At(L"alice")); })) << "her answer reached him";
    Release(*m_alice);
}

// Alice talks to bob and carol, and a row stops her message to bob: his client is told its end while carol's goes on,
// and only stopping the last recipient tells that push-to-talk is to be released.
TEST_F(VoiceBetweenControllersTest, StoppingTheMessageToOneRecipientEndsHisPartAndLeavesTheOthers) {
    Talk(*m_alice, {L"bob", L"carol"});
    ASSERT_TRUE(RunUntilState([this] {
        m_bob->TakeNotifications();
        m_carol->TakeNotifications();
        return Plays(At(L"alice")) && Plays(*m_carol, At(*m_carol, L"alice"));
    }));
    const auto bobHears = At(L"alice");
    const auto carolHears = At(*m_carol, L"alice");
    const auto toBob = m_alice->GetMessageManager()->FindMessageOut(m_alice->GetBuddyList()->FindBuddy(L"bob"), {});
    const auto item = toBob ? toBob->GetHistoryItem() : nullptr;
    ASSERT_TRUE(item);

    EXPECT_FALSE(StopMessageOutTo(L"bob")) << "carol is still talked to";
    ASSERT_TRUE(RunAtBob([&] { return Ends() == 1 && !Plays(bobHears); })) << "bob's part ended";
    EXPECT_TRUE(Plays(*m_carol, carolHears)) << "the end was bob's alone";
    EXPECT_TRUE(m_alice->GetMessageManager()->HasOutgoing());
    EXPECT_TRUE(item->IsInProgress()) << "carol is still talked to";

    EXPECT_TRUE(StopMessageOutTo(L"carol")) << "nobody is left";
    EXPECT_FALSE(m_alice->GetMessageManager()->HasOutgoing());
    EXPECT_FALSE(item->IsInProgress()) << "the transmission's history item ended with its last message";
    EXPECT_TRUE(RunUntilState([&] { return Ends() == 2 && !Plays(*m_carol, carolHears); }));
    Release(*m_alice);
}

// The supernode cuts alice's message for another speaker, as a channel's floor goes to whoever the service chose:
// another user's name ends it as a refusal, her own name (another instance of hers took over) drops it.
struct Interruption {
    std::string speaker;
    bool refused;
};

class InterruptionBetweenControllersTest : public VoiceBetweenControllersTest,
                                           public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptionBetweenControllersTest, AMessageCutForAnotherSpeakerEndsRefusedAndForTheUserHerselfIsDropped) {
    const Interruption& c = GetParam();
    Talk(*m_alice);
    const auto bob = m_alice->GetBuddyList()->FindBuddy(L"bob");
    const auto message = m_alice->GetMessageManager()->FindMessageOut(bob, {});
    ASSERT_TRUE(message);
    const std::wstring id = Utf8ToWide(message->GetMessageId());
    ASSERT_TRUE(RunAtBob([this] { return Plays(At(L"alice")); }));
    const auto& config = m_service->Config();
    const std::string body = R"({"command":"end_message","message_id":")" + message->GetMessageId() +
                             R"(","on_behalf":"bob","interrupted_by":")" + c.speaker + R"("})";
    ASSERT_FALSE(m_service->Supernode()
                     .PushToUser("alice", {body, config.DispatchAccount(), config.KeyOf(config.DispatchAccount())})
                     .empty());
    ASSERT_TRUE(RunUntilState([&] { return !m_alice->GetMessageManager()->FindMessageOut(bob, {}); }));
    EXPECT_EQ(m_alice->talkReleases, c.refused ? 1 : 0) << "nobody is left to talk to";
    EXPECT_EQ(Logged(L"OnMessageOutStop [" + id + L"] called"), c.refused ? 1u : 0u) << "its end is recorded";
    EXPECT_EQ(Logged(L"KillMessageOut [" + id + L"]"), c.refused ? 0u : 1u);
    Release(*m_alice);
}

INSTANTIATE_TEST_SUITE_P(Speakers, InterruptionBetweenControllersTest,
                         ::testing::Values(Interruption{"carol", true}, Interruption{"ALICE", false}));

}  // namespace
}  // namespace test
