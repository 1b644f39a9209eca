/*
 * Drives the recents tab over a real controller signed in at a local service, and checks that a
 * text pushed by bob becomes a history item and then an unanswered row. SetUp signs alice in,
 * builds the tab's services over her controller and places the tab in a visible frame window on
 * the test's own thread. Because that thread must also serve the tab's messages, a test waits
 * through Until, which empties the queue before it looks at the condition. TearDown releases the
 * tab before the things it was built on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/TestKeys.h"
#include "tests/support/UiHarness.h"
#include "tests/support/service/ContentPushes.h"
#include "tests/ui/contacts/ContactsTabFixture.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;

// Alice signed in at the local service with bob in her list; what bob sends her reaches her history through the
// service and her session, and her recents tab runs on this thread over her controller, as the contacts window
// runs it.
class RecentTabServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        m_bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
        ASSERT_TRUE(m_bob);
        // The public half belongs to the same key pair that TextFromBob hands to the push, so
        // alice's entry for bob matches the sender.
        m_bob->SetPublicKey(PublicHalf(*m_bobKey));
        m_controller->GetSettings()->SetUnansweredCallsMode(1);
        RegisterSystemClasses();
        InitCommonControls();
        m_dispatcher = std::make_unique<kit::UiThread>();
        m_icons.LoadImages(*m_controller->GetCustomization());
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        frame.rect = {0, 0, 100, 100};
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        // A dialog template's rectangle is in dialog units; this call gives the frame its size in
        // pixels, the same 320 by 400 as the tab.
        SetWindowPos(m_frame, nullptr, 0, 0, 320, 400, SWP_NOMOVE | SWP_NOZORDER);
        CRecentTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(*m_controller, *m_dispatcher);
        services.icons = &m_icons;
        services.talkButton = {[] {}, [] {}, [](bool) {}};
        m_tab = std::make_shared<CRecentTabDlg>(services, m_host);
        const HWND tab = m_tab->Create(m_frame);
        ASSERT_TRUE(tab);
        SetWindowPos(tab, nullptr, 0, 0, 320, 400, SWP_NOZORDER);
        m_tab->SetListAvailable(true);
        m_tab->Show(true);
        m_tab->Activate();
        RunQueueUntilIdle(m_frame);
    }
    void TearDown() override {
        // The tab goes first, because its services were built over the controller and the
        // dispatcher. A failed assertion in SetUp still leads here, so the frame may be null.
        m_tab.reset();
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        ReleaseController();
        m_dispatcher.reset();
    }

    void TextFromBob(std::uint32_t id, const std::string& text) {
        // Appended rather than "u" + ...: GCC 12's optimiser warns falsely of overlapping copies in that sum.
        std::string messageId = "u";
        messageId += std::to_string(id);
        const std::string cid =
            m_service->Supernode().PushToUser("alice", {ContentPushes::Text(id, messageId, text), "bob", m_bobKey});
        EXPECT_FALSE(cid.empty()) << "alice is reachable";
    }
    bool Until(const std::function<bool()>& done) {
        return RunUntilState([&] {
            RunQueueUntilIdle(m_frame);
            return done();
        });
    }

    std::shared_ptr<Crypt::CRsa> m_bobKey = SharedKeyPair(1024);
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    CAnimationSource m_icons;
    RecordingTabsHost m_host;
    std::shared_ptr<CRecentTabDlg> m_tab;
    HWND m_frame = nullptr;
};

TEST_F(RecentTabServiceTest, BobsTextReachesAlicesHistoryAndHeadsHerRecentsUnansweredWithItsAge) {
    TextFromBob(1, "hi");
    ASSERT_TRUE(Until([&] { return m_tab->GetItemCount() == 1; }));
    HistoryItemList stored;
    m_controller->GetHistoryManager()->Search(L"hi", 0, stored, 0);
    ASSERT_EQ(stored.size(), 1u) << "the text is in alice's history";
    const contactsui::RecentRowTexts texts = m_tab->GetRowTexts(0);
    EXPECT_EQ(texts.title, m_bob->GetDisplayName() + L": hi ");
    // The age is formatted from the stored item's own time by the controller's clock, so the
    // expectation does not depend on how long the push took.
    EXPECT_EQ(texts.second, m_controller->GetClock()->FormatElapsedSince(stored.front()->GetTime(), false));
    EXPECT_TRUE(m_tab->IsRowUnanswered(0)) << "nothing was sent back to bob";
    // The row may be there before the bar, so this is waited for instead of read once.
    EXPECT_TRUE(Until([&] { return m_tab->GetBarHeight() > 0; })) << "the bar counts him";
}

}  // namespace
}  // namespace test
