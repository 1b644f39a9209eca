#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/app/ListeningController.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "ui/kit/talk/CMessageButton.h"

namespace test {
namespace {

using namespace plat;

// Alice manages the network, so that bob takes her voice before he heard from her.
constexpr const char* kAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"], "manager": true},
                 {"name": "bob", "password": "b", "contacts": ["alice"]}]})";
constexpr int kButtonId = 1029;
constexpr POINT kTalkPart{40, 20};

// Bob's controller: it takes its message notifications on the test's thread and counts the voice messages it
// accepted.
class CountingController : public ListeningController {
public:
    using ListeningController::ListeningController;

    bool AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) override {
        const bool accepted = ListeningController::AcceptIncomingMessage(message, reason);
        if (accepted) {
            ++m_accepted;
        }
        return accepted;
    }
    int Accepted() const { return m_accepted; }

private:
    std::atomic<int> m_accepted{0};
};

// The push-to-talk button in a dialog on the UI harness's thread, over alice's real controller, whose press and
// release handlers talk to bob as the contacts window's do; alice and bob are signed in at the local service, on
// the null sound devices, and everything runs on the controllers' virtual clock.
class MessageButtonServiceTest : public ServiceControllerFixture {
protected:
    MessageButtonServiceTest() : ServiceControllerFixture(kAccounts) {}
    // The button's window goes first; both controllers go while the null sound devices still stand.
    ~MessageButtonServiceTest() override {
        m_ui.reset();
        if (m_bob) {
            EXPECT_TRUE(OnLayer([this] {
                m_bob->StopNetworkAndExecutors();
                m_bob.reset();
            }));
        }
        ReleaseController();
    }

    void SetUp() override {
        // Capture starts with the transmission.
        m_controller->GetSettings()->SetSoundPath(2, L"");
        m_bob = std::make_unique<CountingController>(Servers());
        m_bob->GetLog()->AddDevice(m_sink);
        m_bob->InitSettingsAndLanguage();
        m_bob->Init();
        ASSERT_TRUE(m_bob->SignIn(L"bob", PasswordText("b"), false));
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_TRUE(RunUntilState([this] { return m_bob->GetSessionState() == SessionState::SignedIn; }));
        ASSERT_EQ(State(), SessionState::SignedIn);
        ASSERT_TRUE(RunUntilState([this] {
            const auto bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
            return bob && bob->GetStatusCode() == 2;
        }));
        m_ui.emplace(*m_clock);
        OpenButton();
    }

    void OpenButton() {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.rect = {0, 0, 200, 100};
        dialog.items = {{L"BUTTON", kButtonId, L"", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, {5, 5, 60, 35}}};
        const HWND hwnd = m_ui->CreateDialog(dialog, &Reflect);
        ASSERT_NE(hwnd, nullptr);
        m_ui->OnUi([&] {
            m_button = std::make_shared<CMessageButton>(m_controller.get());
            m_button->SubclassWindow(GetDlgItem(hwnd, kButtonId));
            m_button->LoadImages();
            m_button->SetHandlers([this](int source) { return Press(source); }, [this] { Release(); });
            SetWindowPos(m_button->GetHwnd(), nullptr, 0, 0, m_button->GetPreferredWidth(),
                         m_button->GetPreferredHeight(), SWP_NOZORDER);
        });
    }
    static INT_PTR Reflect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        if (message == WM_DRAWITEM) {
            return ReflectNotification(hwnd, message, wParam, lParam, result) ? result : 0;
        }
        return message == WM_INITDIALOG;
    }

    // On the UI thread, as the contacts window talks to the contact it shows.
    bool Press(int source) {
        std::wstring error;
        const auto bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
        const bool started = m_controller->MessageOutBegin({bob}, nullptr, bob, nullptr, "", error) != nullptr;
        if (started && source == CMessageButton::kMouse) {
            m_button->BeginMouseCapture();
        }
        ++m_presses;
        return started;
    }
    void Release() {
        m_controller->StopTransmit();
        ++m_releases;
    }

    // The mouse message goes to the button without waiting for what its handlers do on the controller, which may
    // wait for the clock; the clock then runs until `done` holds, bob's notifications taken meanwhile.
    bool Mouse(UINT message, const std::function<bool()>& done) {
        m_ui->Start([&, message] { input::Mouse(message, m_button->GetHwnd(), kTalkPart); });
        return RunUntilState([&] {
            m_bob->TakeNotifications();
            return done();
        });
    }
    std::shared_ptr<MESSAGING::CMessageIn> FromAlice() const {
        const auto alice = m_bob->GetBuddyList()->FindBuddy(L"alice");
        return alice ? m_bob->GetMessageManager()->FindMessage(alice, {}) : nullptr;
    }
    bool Plays(const std::shared_ptr<MESSAGING::CMessageIn>& message) const {
        return message && m_bob->GetMessageManager()->IsPlaying(message.get());
    }

    ScopedAudioSystems m_audio{{"null"}};
    std::unique_ptr<CountingController> m_bob;
    std::optional<UiHarness> m_ui;
    std::shared_ptr<CMessageButton> m_button;
    std::atomic<int> m_presses{0};
    std::atomic<int> m_releases{0};
};

TEST_F(MessageButtonServiceTest, HoldingTheButtonTalksToBobAndLettingGoEndsTheOneMessageHeHears) {
    m_ui->OnUi([&] { input::Mouse(WM_MOUSEMOVE, m_button->GetHwnd(), kTalkPart); });
    ASSERT_TRUE(Mouse(WM_LBUTTONDOWN, [&] { return m_presses == 1 && Plays(FromAlice()); }));
    EXPECT_TRUE(m_controller->GetMessageManager()->HasOutgoing()) << "MessageOutBegin started her message";
    EXPECT_TRUE(m_ui->OnUi([&] { return m_button->IsPressed(); }));
    const auto heard = FromAlice();

    ASSERT_TRUE(Mouse(WM_LBUTTONUP, [&] {
        return m_releases == 1 && !m_controller->GetMessageManager()->HasOutgoing() && !Plays(heard);
    }));
    EXPECT_EQ(m_controller->transmissionEnds.load(), 1) << "StopTransmit";
    EXPECT_FALSE(m_ui->OnUi([&] { return m_button->IsPressed(); }));
    EXPECT_EQ(m_presses.load(), 1);
    EXPECT_EQ(m_bob->Accepted(), 1) << "one voice message reached bob";
    EXPECT_EQ(Logged(L"Received end_message"), 1u) << "and its end";
}

}  // namespace
}  // namespace test
