#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// Bob listens to alice and carol, who each list him. They manage the network, so they talk to him before they heard
// from him (a contact counts as present once its voice played).
constexpr const char* kThreeAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"], "manager": true},
                 {"name": "bob", "password": "b", "contacts": ["alice", "carol"]},
                 {"name": "carol", "password": "c", "contacts": ["bob"], "manager": true}]})";

// A controller whose message notifications the test's thread takes as the frame's UI thread takes them: each one
// gives the queued incoming messages their turn.
class ListeningController : public TestController {
public:
    using TestController::TestController;

    void PostMessageNotification(int /*kind*/) override { m_notified = true; }
    void TakeNotifications() {
        if (m_notified.exchange(false)) {
            StartNextQueuedMessage();
        }
    }

private:
    std::atomic<bool> m_notified{false};
};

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

    // Push-to-talk to bob, and its release, on a thread of the layer as the UI thread does them.
    void Talk(TestController& from) {
        std::wstring error;
        auto call = CallOnLayerThread([&] {
            const auto bob = from.GetBuddyList()->FindBuddy(L"bob");
            return from.MessageOutBegin({bob}, nullptr, bob, nullptr, "", error) != nullptr;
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

    // Bob's message from `sender` (of that id, when given), once his controller holds one.
    std::shared_ptr<MESSAGING::CMessageIn> At(const std::wstring& sender, const std::string& id = {}) {
        const auto contact = m_bob->GetBuddyList()->FindBuddy(sender);
        return contact ? m_bob->GetMessageManager()->FindMessage(contact, id) : nullptr;
    }
    bool Plays(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
        return message && m_bob->GetMessageManager()->IsPlaying(message.get());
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
