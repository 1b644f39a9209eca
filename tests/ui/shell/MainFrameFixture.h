#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/HistoryTime.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/HeadlessFrameFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"

namespace test {

// The main window on a UI thread of its own over the local service, on virtual time; the user acts through the
// layer's synthesised input and the window's own messages.
class MainFrameFixture : public HeadlessFrameFixture {
protected:
    // The list views' class, as the program registers it at its start.
    MainFrameFixture() { plat::InitCommonControls(); }

    std::unique_ptr<CHeadlessFrame> MakeFrame(const std::string& servers) override {
        auto frame = std::make_unique<CMainFrame>(servers);
        frame->SetStartPosition(m_startPosition);
        frame->SetStartHidden(m_startHidden);
        frame->SetPromoUrl(m_promoUrl);
        if (m_webViewFactory) {
            frame->SetWebViewFactory(m_webViewFactory);
        }
        return frame;
    }
    CMainFrame& Frame() { return static_cast<CMainFrame&>(*m_frame.load()); }
    plat::HWND Window() { return Frame().GetWindow(); }

    // Runs `call` on the UI thread and waits for it.
    void OnUi(const std::function<void()>& call) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        Frame().GetUiThread().Post([call, done] {
            call();
            done->store(true);
        });
        ASSERT_TRUE(RunUntil(
            *m_clock, [done] { return done->load(); }, 10000));
    }
    void SignInAsAlice(const std::function<void(CUserSettingsWin32&)>& adjust = nullptr,
                       const std::string& accounts = kAliceListsBob) {
        const std::string servers = StartService({}, accounts);
        StoreAccount(servers, L"alice", "a");
        if (adjust) {
            const auto settings = StoredSettings(servers);
            adjust(*settings);
            ASSERT_TRUE(settings->Save(L""));
        }
        ASSERT_TRUE(Start(servers));
        ASSERT_TRUE(SignInByItself());
        ASSERT_TRUE(RunFor(*m_clock, 1000));
    }
    // A text from `item` stored in the history, once the history has it.
    std::shared_ptr<CTextMessageHistoryItem> StoreTextFrom(const std::shared_ptr<BUDDY_::CItem>& item,
                                                           const std::wstring& text) {
        const auto history = Frame().GetHistoryManager();
        EXPECT_TRUE(history);
        if (!history) {
            return nullptr;
        }
        auto stored = std::make_shared<CTextMessageHistoryItem>(item, L"", L"", text,
                                                                history::StoredSecondsToFileTime(1700000000));
        history->QueueItem(stored);
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return history->HasMessages(item); }, 10000));
        return stored;
    }
    // The modal dialog the window runs over itself, once it is in front.
    plat::HWND OwnedDialog() {
        plat::HWND dialog = nullptr;
        EXPECT_TRUE(RunUntil(
            *m_clock,
            [&] {
                dialog = plat::GetForegroundWindow();
                return dialog != nullptr && dialog != Window() && plat::GetWindow(dialog, plat::GW_OWNER) == Window();
            },
            10000));
        return dialog;
    }

    // The null sound devices, which run on the virtual clock: a capture the program keeps open (a radio gateway's,
    // from its sign-in on) on a device of the machine delivers in real time and never lets the clock move.
    ScopedAudioSystems m_audio{{"null"}};
    std::optional<plat::POINT> m_startPosition;
    bool m_startHidden = false;
    // Before Start: where the promotion content is downloaded from; none, so that no test reaches out.
    std::string m_promoUrl;
    // Before Start: the chat window's web view.
    plat::WebViewFactory m_webViewFactory;
};

}  // namespace test
