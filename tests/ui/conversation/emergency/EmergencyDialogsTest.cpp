/*
 * Runs the emergency alert and the emergency list as modal dialogs on the harness's UI thread and
 * works them from the test thread. A test builds a record or starts emergencies in the manager,
 * opens a dialog, reads its texts, and clicks links or buttons. When the dialog has ended, its
 * result comes through a future and the recording client shows whether a channel was selected.
 * Sizing, the opening of a map and the painted look are checked as well.
 */
#include <gtest/gtest.h>

#include <future>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CEmergencyData.h"
#include "app/controller/CEmergencyManager.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CLocationHistoryItem.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/emergency/CEmergencyDlg.h"
#include "ui/conversation/emergency/CEmergencyListDlg.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;

// Control ids, shared by both dialogs: the title link here, and below them the details link.
constexpr int kTitle = 1061;
constexpr int kTimeLine = 1245;
constexpr int kDetails = 1028;

// A recording client with alice's contact list (the channel "ops") and an emergency manager of its own; the
// dialogs run modally on the harness's UI thread.
class EmergencyDialogsTest : public ::testing::Test {
protected:
    EmergencyDialogsTest() {
        m_list->AddItem(m_ops);
        // The language folder does not exist, so the dialogs show their built-in texts, which the
        // tests compare with.
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetClock>(&m_clock);
        m_client.SetResult<&CClient::GetEmergencyManager>(m_manager);
        m_client.SetResult<&CClient::IsSignedIn>(true);
    }

    // A record by "dave", who is not in the contact list, with id "e1". The channel may be null;
    // with `located` it also gets a location item, from which the map link is made.
    std::shared_ptr<CEmergencyData> Emergency(std::shared_ptr<BUDDY_::CItem> channel, bool located) {
        auto emergency = std::make_shared<CEmergencyData>(std::move(channel), "dave", "e1");
        if (located) {
            emergency->AddItem(std::make_shared<CLocationHistoryItem>(*m_ops, L"dave", L"Dave", 60.5, 24.25, 5.0,
                                                                      L"the harbour", FILETIME{}, 1, "u1"));
        }
        return emergency;
    }
    // Returns the dialog's window while the dialog is still running; its end is seen through Ended
    // and m_result. A test that opens a second dialog must end the first, since m_result is
    // replaced.
    HWND RunAlert(const std::shared_ptr<CEmergencyData>& emergency) {
        CEmergencyDlg& dialog = m_alerts.emplace_back(&m_client, nullptr, emergency);
        // DoModal does not return until the dialog ends, so it runs on the UI thread and leaves
        // its return value in the future.
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog;
    }
    HWND RunList() {
        CEmergencyListDlg& dialog = m_lists.emplace_back(&m_client, nullptr);
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog;
    }
    // Lets the UI thread finish its pending work, then looks at the future without waiting. Asking
    // for this before m_result.get() keeps a dialog that stays open from blocking the test for
    // good.
    bool Ended() {
        m_ui.RunUntilIdle();
        return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Reads the link's markup, with its percent signs, and not just the text shown. Up to 512
    // characters fit.
    std::wstring LinkText(HWND dialog, int id) {
        wchar_t text[512] = {};
        m_ui.Send(dialog, id, LSM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The title links of the list's rows, in the order they were made.
    std::vector<HWND> RowTitles(HWND list) {
        // Walks the child windows on the UI thread, so that the dialog does not change them
        // meanwhile.
        return m_ui.OnUi([&] {
            std::vector<HWND> titles;
            for (HWND child = GetWindow(list, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                std::wstring name;
                GetClassName(child, &name);
                // Link controls with lower ids, such as the title 1061 and the details 1028,
                // belong to the dialog itself and not to a row.
                if (name == CLinkStatic::kClassName && GetDlgCtrlID(child) >= 1400) {
                    titles.push_back(child);
                }
            }
            return titles;
        });
    }
    // A link click as the link control reports it to the dialog.
    void ClickLink(HWND dialog, HWND link, const wchar_t* target) {
        m_ui.Send(dialog, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(target), reinterpret_cast<LPARAM>(link));
    }

    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_ops = std::make_shared<BUDDY_::CChannel>(L"ops", 0, m_list->GetModelLockPtr());
    std::shared_ptr<CEmergencyManager> m_manager = std::make_shared<CEmergencyManager>(&m_client);
    CucooClock m_clock;
    // A list and not a vector: the running dialog is held by reference, and adding another must
    // not move it.
    std::list<CEmergencyDlg> m_alerts;
    std::list<CEmergencyListDlg> m_lists;
    test::UiHarness m_ui;  // after the dialogs, so that their windows go first
    // Its value can be taken once for each dialog.
    std::future<INT_PTR> m_result;
};

TEST_F(EmergencyDialogsTest, TheAlertNamesAnUnknownAuthorAsHeIsAndWithoutALocationItsDetailsOpenNothing) {
    // Records the processes started during the test, so a map that opens shows up here.
    ScopedProcessRecorder opener;
    const HWND hwnd = RunAlert(Emergency(m_ops, false));
    EXPECT_EQ(m_ui.Text(hwnd), L"Emergency alert!");
    EXPECT_EQ(m_ui.Text(hwnd, IDOK), L"Acknowledge");
    // "ops" is the link's text and "Channel" its target, the same target ClickLink passes for a
    // title.
    EXPECT_EQ(LinkText(hwnd, kTitle), L"dave > %ops%Channel%");
    EXPECT_EQ(LinkText(hwnd, kDetails), L"") << "no_loc has no built-in text";
    // With no location the link has no target, so the click must neither start a program nor end
    // the dialog.
    ClickLink(hwnd, m_ui.Item(hwnd, kDetails), L"");
    EXPECT_TRUE(opener.Started().empty());
    EXPECT_FALSE(Ended());
    m_ui.Press(VK_ESCAPE);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(m_result.get(), IDCANCEL);
}

// The two links act differently: the details link starts a program and leaves the alert open,
// while the title link ends it with IDOK.
TEST_F(EmergencyDialogsTest, TheAlertsDetailsLinkOpensTheMapAndItsTitleLinkEndsItAndSelectsTheChannel) {
    ScopedProcessRecorder opener;
    const auto emergency = Emergency(m_ops, true);
    const HWND hwnd = RunAlert(emergency);
    const std::wstring map = emergency->GetLocation()->GetMapLink(CCustomization().GetMapUrl());
    // The address stands twice, as the link's text and as its target, under the line with the
    // place's name.
    EXPECT_EQ(LinkText(hwnd, kDetails), L"the harbour\r\n%" + map + L"%" + map + L"%");
    m_ui.OnUi([&] {
        const HWND details = GetDlgItem(hwnd, kDetails);
        RECT title;
        RECT box;
        GetWindowRect(GetDlgItem(hwnd, kTitle), &title);
        GetWindowRect(details, &box);
        EXPECT_EQ(box.left, title.left) << "in the text column";
        // The expected width comes from the control itself, asked to measure its text within the
        // title's width.
        EXPECT_EQ(box.right - box.left, SendMessage(details, LSM_CALCWIDTH, title.right - title.left, 1000))
            << "as wide as its text";
        EXPECT_EQ(SendMessage(hwnd, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(details)),
                  reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK)));
    });
    ClickLink(hwnd, m_ui.Item(hwnd, kDetails), map.c_str());
    ASSERT_EQ(opener.Started().size(), 1u);
    // The address is the last argument of the started process, in UTF-8.
    EXPECT_EQ(opener.Started()[0].back(), WideToUtf8(map));

    ClickLink(hwnd, m_ui.Item(hwnd, kTitle), L"Channel");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(m_result.get(), IDOK);
    // The history view is closed as well, so that the selected channel can be seen.
    EXPECT_EQ(m_client.Calls<&CClient::CloseHistoryView>(), 1u);
    ASSERT_EQ(m_client.Calls<&CClient::ActivateContact>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::ActivateContact>()), m_ops);
}

// A null channel leaves the bare author name without percent signs. The click still ends the
// dialog with IDOK, but no contact is activated.
TEST_F(EmergencyDialogsTest, ARecordWithoutAChannelHasNoChannelLinkAndItsTitleOnlyCloses) {
    const HWND hwnd = RunAlert(Emergency(nullptr, false));
    EXPECT_EQ(LinkText(hwnd, kTitle), L"dave");
    ClickLink(hwnd, m_ui.Item(hwnd, kTitle), L"");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(m_result.get(), IDOK);
    EXPECT_EQ(m_client.Calls<&CClient::ActivateContact>(), 0u);
}

// Asks for sizes through WM_SIZING, as a drag of the window's border would, and compares the
// rectangle that comes back.
TEST_F(EmergencyDialogsTest, TheAlertWidensButNeverNarrowsBelowItsFirstWidthAndKeepsItsHeight) {
    const HWND hwnd = RunAlert(Emergency(m_ops, true));
    m_ui.OnUi([&] {
        RECT first;
        GetWindowRect(hwnd, &first);
        struct Case {
            UINT edge;
            int left;
            int right;
            RECT expected;
        };
        // Widening by 50 or 30 is granted. A narrower request gets the first width back, at the
        // edge being dragged: pulling the left edge in by 50 returns it to its old place, and
        // pulling in the right one moves that back.
        const Case cases[] = {
            {WMSZ_RIGHT, first.left, first.right + 50, {first.left, first.top, first.right + 50, first.bottom}},
            {WMSZ_RIGHT, first.left, first.right - 50, first},
            {WMSZ_LEFT, first.left + 50, first.right, first},
            {WMSZ_BOTTOMLEFT, first.left + 50, first.right, first},
            {WMSZ_TOPLEFT, first.left - 30, first.right, {first.left - 30, first.top, first.right, first.bottom}},
            {WMSZ_BOTTOMRIGHT, first.left, first.right - 1, first},
        };
        for (const Case& c : cases) {
            // Each request is also 60 taller, 20 above and 40 below, and both must be undone
            // whatever edge is dragged.
            RECT asked{c.left, first.top - 20, c.right, first.bottom + 40};
            // The dialog corrects the rectangle in place, so the answer is read from the same
            // variable.
            SendMessage(hwnd, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&asked));
            EXPECT_EQ(asked.left, c.expected.left) << c.edge;
            EXPECT_EQ(asked.right, c.expected.right) << c.edge;
            EXPECT_EQ(asked.top, first.top) << c.edge;
            EXPECT_EQ(asked.bottom, first.bottom) << c.edge;
        }
        MINMAXINFO limits{};
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, first.right - first.left);
        EXPECT_EQ(limits.ptMinTrackSize.y, first.bottom - first.top);
        // Lower and upper limit of the height are equal, which fixes it; the width has a lower
        // limit only checked here.
        EXPECT_EQ(limits.ptMaxTrackSize.y, first.bottom - first.top);
    });
    // Ends the modal loop, so that the UI thread is free before the fixture goes.
    m_ui.Press(VK_ESCAPE);
}

// The three emergencies share channel and author and differ by id alone, and still each gets a
// row.
TEST_F(EmergencyDialogsTest, TheListShowsARowPerActiveEmergencyAndLeaveSetsTheLeftFlag) {
    for (const std::string id : {"e1", "e2", "e3"}) {
        m_manager->OnEmergencyStart(m_ops, "dave", id);
    }
    const HWND hwnd = RunList();
    EXPECT_EQ(m_ui.Text(hwnd), L"Emergency mode is active");
    EXPECT_EQ(LinkText(hwnd, kTitle), L"Do you want to leave emergency mode?");
    EXPECT_EQ(LinkText(hwnd, kDetails), L"Pending emergencies: 3");
    EXPECT_EQ(m_ui.Text(hwnd, IDOK), L"Stay");
    EXPECT_EQ(m_ui.Text(hwnd, CEmergencyListDlg::kLeave), L"Leave");
    const std::vector<HWND> titles = RowTitles(hwnd);
    ASSERT_EQ(titles.size(), 3u);
    // Control ids are read on the UI thread. Three rows in the order they were made have
    // consecutive ids, so the third is the first plus 2.
    const int first = m_ui.OnUi([&] { return GetDlgCtrlID(titles[0]); });
    EXPECT_EQ(m_ui.OnUi([&] { return GetDlgCtrlID(titles[2]); }), first + 2) << "ids from one counter";
    m_ui.Click(hwnd, CEmergencyListDlg::kLeave);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(m_result.get(), CEmergencyListDlg::kLeave);
    // The flag outlives the window: it is read from the dialog object after DoModal has returned.
    EXPECT_TRUE(m_lists.back().HasLeft());
}

// Ending the list through a row's title returns IDOK and must not count as leaving emergency mode.
TEST_F(EmergencyDialogsTest, ARowsTitleEndsTheListAndSelectsItsChannelWhileStayLeavesNothing) {
    m_manager->OnEmergencyStart(m_ops, "dave", "e1");
    const HWND hwnd = RunList();
    const std::vector<HWND> titles = RowTitles(hwnd);
    ASSERT_EQ(titles.size(), 1u);
    const HWND title = titles[0];
    ClickLink(hwnd, title, L"Channel");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(m_result.get(), IDOK);
    EXPECT_FALSE(m_lists.back().HasLeft());
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::ActivateContact>()), m_ops);
}

// The records hold no item, whose time lines would show the machine's local time.
TEST_F(EmergencyDialogsTest, BothDialogsPaintAsTheirReferences) {
    const HWND alert = RunAlert(Emergency(m_ops, false));
    EXPECT_TRUE(m_ui.MatchesReference(alert, TALVIK_UI_CONVERSATION_REFERENCES "/emergency-alert.png"));
    m_ui.Press(VK_ESCAPE);
    // The alert must be over before the list starts, as both use the one UI thread and the one
    // result.
    ASSERT_TRUE(Ended());
    m_manager->OnEmergencyStart(m_ops, "dave", "e1");
    // The second record has no channel, so the picture covers a row with a channel link and one
    // without.
    m_manager->OnEmergencyStart(nullptr, "erin", "e2");
    const HWND list = RunList();
    EXPECT_TRUE(m_ui.MatchesReference(list, TALVIK_UI_CONVERSATION_REFERENCES "/emergency-list.png"));
    m_ui.Press(VK_ESCAPE);
    ASSERT_TRUE(Ended());
}

}  // namespace
