/*
 * Follows one voice message from a pointer press on a contact's row, through the hold time,
 * alice's controller and the local service, to bob's client, and then its end on the release. The
 * fixture opens the tab in a frame window and ties the tab's talk button to Press and Release.
 * These start controller calls whose pending results stay in m_talk and m_stop, and the test runs
 * the virtual clock until each returns.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/contacts/BuddyListTabsHost.h"
#include "tests/ui/contacts/TabSupport.h"
#include "tests/ui/contacts/TwoUsersOnDisplay.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/RoleRecordRequest.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;

// Serves both the base fixture and the frame's caption, so the two cannot drift apart.
constexpr const char* kTitle = "Contacts";
// With bob and the channel this makes 21 rows.
constexpr int kOtherContacts = 19;

// Pads to two digits: 7 gives "contact07" and 12 gives "contact12". The accounts and the test's
// expected names both come from here, so they agree.
std::string OtherContact(int number) {
    return "contact" + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// Alice lists bob, 19 more contacts and the channel "ops". She manages the network, so she talks to bob before she
// heard from him.
std::string Accounts() {
    // Bob stands first without a comma, so each later name can bring its own in front and the
    // array needs no trimming.
    std::string contacts = R"("bob")";
    for (int number = 1; number <= kOtherContacts; ++number) {
        contacts += R"(, ")" + OtherContact(number) + '"';
    }
    // Bob lists alice in turn, because the test looks her up in his list as the sender.
    return R"({"network": "talvik", "dispatch_account": "dispatch", "channels": ["ops"],
        "accounts": [{"name": "alice", "password": "a", "manager": true, "channels": ["ops"], "contacts": [)" +
           contacts + R"(]}, {"name": "bob", "password": "b", "contacts": ["alice"]}]})";
}

// Alice's contacts tab in a top-level window of this thread, shown on a display by the presenter over her controller,
// which is signed in at the local service beside bob's. The tab's talk button is the main window's: a press talks to
// the tab's talk targets and a release stops, each on a thread of the layer as the UI thread calls the controller.
// The user presses through XTest in real time; each step waits for what it did before the controller's virtual time
// runs.
class ContactsTabOnDisplayTest : public TwoUsersOnDisplay {
protected:
    ContactsTabOnDisplayTest() : TwoUsersOnDisplay(Accounts(), kTitle) {}

    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so the failure has to be
        // checked for here to stop the set-up. A skip is no failure and needs its own check, or
        // ShowTab would go on in a skipped test.
        ASSERT_NO_FATAL_FAILURE(TwoUsersOnDisplay::SetUp());
        if (!IsSkipped()) {
            ASSERT_NO_FATAL_FAILURE(ShowTab());
        }
    }

    // The windows go first, while the controller and the presenter still run.
    void TearDown() override {
        // Null when the set-up ended before the window was made.
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        // The tab goes before the renderer and the dispatcher, because its services were built
        // from them and hold the renderer as a plain pointer.
        m_tab.reset();
        m_drawing.reset();
        m_dispatcher.reset();
        // A set-up that was skipped or failed early may have left bob's side unmade.
        if (m_bob) {
            TwoUserFixture::TearDown();
        }
    }

    void ShowTab() {
        // The window classes must be registered before a dialog or list is created from them.
        RegisterSystemClasses();
        InitCommonControls();
        m_dispatcher = std::make_unique<kit::UiThread>();
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        frame.caption = Utf8ToWide(kTitle);
        // Not a dialog of this thread's loop: a dialog manager would take the list's Enter and Esc.
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        ASSERT_NE(m_frame, nullptr);
        SetWindowPos(m_frame, nullptr, 20, 20, 300, 420, SWP_NOZORDER);
        m_icons.LoadImages(*m_controller->GetCustomization());
        m_drawing = std::make_unique<CContactDrawing>(*m_controller, &m_host, m_icons, [] {});
        CContactsTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(*m_controller, *m_dispatcher);
        services.drawing = m_drawing.get();
        services.icons = &m_icons;
        services.talkButton = {[this] { Press(); }, [this] { Release(); }, [](bool) {}};
        services.requestRoleRecord = contactsui::MakeRoleRecordRequest(*m_controller);
        m_tab = std::make_shared<CContactsTabDlg>(services, m_host);
        ASSERT_NE(m_tab->Create(m_frame), nullptr);
        ShowAsCurrentTab(*m_tab, *m_drawing, m_frame);
        m_tab->Refresh();
        RunQueueUntilIdle();
    }

    // Reads the targets from the tab on the UI thread and leaves the controller's call to a layer
    // thread, so that this thread stays free to run the windows and the clock. The names are noted
    // at once, before the call has any result.
    void Press() {
        std::set<std::shared_ptr<BUDDY_::CItem>> targets;
        std::shared_ptr<BUDDY_::CItem> soleGroup;
        std::shared_ptr<BUDDY_::CItem> third;
        m_tab->GetTalkTargets(targets, soleGroup, third, false);
        const std::vector<std::shared_ptr<BUDDY_::CItem>> recipients(targets.begin(), targets.end());
        for (const auto& recipient : recipients) {
            m_recipients.push_back(recipient->GetName());
        }
        // The recipients and the group are captured by value, since this function's locals may be
        // gone when the call runs. A new press replaces the earlier call's result.
        m_talk.emplace(CallOnLayerThread([this, recipients, soleGroup] {
            std::wstring error;
            // A single recipient is also passed as the addressed one; with none or several it is
            // null.
            const auto addressed = recipients.size() == 1 ? recipients.front() : nullptr;
            return m_controller->MessageOutBegin(recipients, soleGroup, addressed, nullptr, "", error) != nullptr;
        }));
    }
    void Release() {
        m_stop.emplace(CallOnLayerThread([this] {
            m_controller->StopTransmit();
            // Says only that the call returned, not that a transmission was stopped.
            return true;
        }));
    }

    HWND List() const { return GetDlgItem(m_tab->GetHwnd(), CContactsTabDlg::kList); }
    std::shared_ptr<BUDDY_::CBuddyListSnapshot> Rows() { return m_host.GetContactsSnapshotRef(); }
    // The middle of the row on the screen, scrolled into view.
    POINT RowOnScreen(int row) {
        // Scrolling moves the rows, so it comes before the rectangle is read, and the queue is run
        // so that the position is settled.
        SendMessage(List(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
        RunQueueUntilIdle();
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // The rectangle is in the list's client coordinates, while the pointer moves in screen
        // coordinates.
        ClientToScreen(List(), &point);
        return point;
    }

    // The list is fetched through a function because this member is initialised before SetUp, when
    // there may be no controller yet.
    BuddyListTabsHost m_host{[this] { return m_controller->GetBuddyList(); }};
    CAnimationSource m_icons;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::unique_ptr<CContactDrawing> m_drawing;
    std::shared_ptr<CContactsTabDlg> m_tab;
    HWND m_frame = nullptr;
    std::vector<std::wstring> m_recipients;
    std::optional<LayerCall<bool>> m_talk;
    std::optional<LayerCall<bool>> m_stop;

private:
    // The frame was created on this thread, so its messages are handled only when this thread runs
    // its queue.
    void RunWindows() override { RunQueueUntilIdle(); }
    POINT Cursor() override { return GetCursorPos(); }
};

TEST_F(ContactsTabOnDisplayTest, APressHeldOnBobsRowSetsUpAVoiceMessageToBobThroughTheServiceAndTheReleaseEndsIt) {
    const auto rows = Rows();
    ASSERT_TRUE(rows);
    // Sets are compared, so the check does not depend on the order of the rows.
    std::set<std::wstring> names;
    for (int row = 0; row < rows->GetCount(); ++row) {
        names.insert(rows->GetItem(row)->GetName());
    }
    std::set<std::wstring> listed{L"bob", L"ops"};
    for (int number = 1; number <= kOtherContacts; ++number) {
        listed.insert(Utf8ToWide(OtherContact(number)));
    }
    EXPECT_EQ(names, listed);
    // The row number found below is looked up in the snapshot but used on the list, so the two
    // must hold the same rows.
    EXPECT_EQ(static_cast<int>(SendMessage(List(), LVM_GETITEMCOUNT, 0, 0)), rows->GetCount());

    const int bob = rows->IndexOf(m_controller->GetBuddyList()->FindBuddy(L"bob"));
    ASSERT_GE(bob, 0);
    ASSERT_TRUE(PointAt(RowOnScreen(bob)));
    m_desktop.User().Button(1, true);
    // The press travels through the display in real time. Until the list has captured the mouse no
    // virtual time may pass, or the hold would be measured from the wrong moment.
    ASSERT_TRUE(Until([this] { return GetCapture() == List(); })) << "the press reached the list";
    // The talk must not begin before kHoldMs of virtual time has passed, and must begin then. The
    // queue is run before each look at m_talk, because the list handles the end of the hold as a
    // window message.
    ASSERT_TRUE(HoldsOnlyAfter(
        *m_clock,
        [this] {
            RunQueueUntilIdle();
            return m_talk.has_value();
        },
        CSimpleContactList::kHoldMs));
    // The clock has to run until the call returns; asking for the result earlier could block the
    // very thread that moves the clock.
    ASSERT_TRUE(RunUntilReturned(*m_clock, *m_talk));
    ASSERT_TRUE(m_talk->get()) << "a message began";
    EXPECT_EQ(m_recipients, std::vector<std::wstring>{L"bob"});
    const auto fromAlice = m_bob->GetBuddyList()->FindBuddy(L"alice");
    ASSERT_TRUE(RunUntilState([&] {
        return !AnsweredIds().empty() && m_bob->GetMessageManager()->FindMessage(fromAlice, "");
    })) << "the set-up's answer passed the service and bob's client holds alice's message";
    // No end may have arrived while the button is still down, so the one counted below belongs to
    // the release.
    EXPECT_EQ(Logged(L"Received end_message"), 0u);

    m_desktop.User().Button(1, false);
    // In the same order as for the press: first the real input reaches the list, then virtual time
    // runs for the controller.
    ASSERT_TRUE(Until([this] { return m_stop.has_value(); })) << "the release reached the list";
    ASSERT_TRUE(RunUntilReturned(*m_clock, *m_stop));
    EXPECT_TRUE(RunUntilState([this] { return Logged(L"Received end_message") == 1; })) << "its end reached bob";
}

}  // namespace
}  // namespace test
