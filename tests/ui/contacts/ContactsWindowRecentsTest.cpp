#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CucooClock.h"
#include "history/CHistoryManager.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/contacts/ContactsWindowFixture.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"

namespace {

using namespace plat;

constexpr std::uint64_t kWaitMs = 60000;

// The contacts window over alice's real history in a folder of its own, with carol and dave in her list, each of
// whom sent her a text: the recents tab lists the two conversations.
class ContactsWindowRecents : public test::ContactsWindowFixture {
protected:
    ContactsWindowRecents() {
        m_client.SetResult<&CClient::GetClock>(&m_cucoo);
        m_client.SetResult<&CClient::IsSignedIn>(true);
        m_settings->SetContactHistoryExclusiveDbAccess(false);
        m_settings->SetEnableHistory(true);
        m_carol = Contact(L"carol");
        m_dave = Contact(L"dave");
        NewHistory();
        for (const auto& from : {m_carol, m_dave}) {
            FILETIME now{};
            m_ui.Clock().SetUnixMs(m_ui.Clock().UnixMs() + 60000);
            GetSystemTimeAsFileTime(&now);
            auto text = std::make_shared<CTextMessageHistoryItem>(from, L"", L"", L"hi", now);
            text->SetRead(true);
            EXPECT_TRUE(m_history->GetStorage()->AddItem(text));
        }
        m_history->ReloadRecents();
    }
    ~ContactsWindowRecents() override {
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    }

    // The history a sign-in opens for alice; the one before closes first.
    void NewHistory() {
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_history.reset();
        m_history =
            std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
        EXPECT_TRUE(test::RunUntil(
            m_ui.Clock(), [&] { return !m_history->IsLoading(); }, kWaitMs));
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
    }
    // The list of the recents tab, the tab frame's child with the unanswered bar's links.
    HWND RecentsList() {
        return m_ui.OnUi([&] {
            const HWND frame = Window().GetTabFrame().GetHwnd();
            for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetDlgItem(child, CRecentTabDlg::kCountLink)) {
                    return GetDlgItem(child, CRecentTabDlg::kList);
                }
            }
            return HWND{};
        });
    }
    // The recents tab's rows once the history's worker and the tab are done.
    bool ListsTwoRows(HWND list) {
        return test::RunUntil(
            m_ui.Clock(),
            [&] {
                m_ui.RunUntilIdle();
                return m_ui.Send(list, 0, LVM_GETITEMCOUNT) == 2;
            },
            kWaitMs);
    }

    test::IsolatedRoot m_root;
    CucooClock m_cucoo;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<BUDDY_::CBuddy> m_dave;
    std::shared_ptr<CHistoryManager> m_history;
};

// With voice activation running and its state saved, the two rows selected on the recents tab are its recipients, by
// key; after a sign-out and the same user's new sign-in the window selects them again on the recents tab and
// switches voice activation on, the stored keys untouched.
TEST_F(ContactsWindowRecents, ANewSignInRestoresTheRecentsSelectionOfVoiceActivation) {
    m_settings->SetSaveVoxState(true);
    m_client.SetResult<&CClient::IsVoxActive>(true);
    Open();
    const HWND list = RecentsList();
    ASSERT_TRUE(list);
    m_ui.OnUi([&] { Window().GetTabFrame().DisplayTab(GetParent(list)); });
    ASSERT_TRUE(ListsTwoRows(list));
    m_ui.OnUi([&] {
        LVITEM all;
        all.state = LVIS_SELECTED;
        all.stateMask = LVIS_SELECTED;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    });
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"dave", L"carol"}));
    const std::string keys = m_dave->GetKey() + ";" + m_carol->GetKey() + ";";
    EXPECT_EQ(m_settings->GetVoxContact(), keys);

    // The sign-out closes voice activation's gate, which the restore opens again.
    m_ui.OnUi([&] { Window().SetSigningOut(true); });
    m_client.SetResult<&CClient::IsVoxActive>(false);
    NewHistory();
    m_ui.OnUi([&] {
        Window().SetSigningOut(false);
        Window().Refresh();
    });
    ASSERT_TRUE(ListsTwoRows(list));
    EXPECT_TRUE(Selected().empty()) << "the new list comes without a selection";
    EXPECT_TRUE(m_ui.OnUi([&] { return Window().RestoreSelection(); }));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"dave", L"carol"}));
    EXPECT_EQ(m_client.Calls<&CClient::SetVoxSwitch>(), 1U);
    EXPECT_EQ(m_settings->GetVoxContact(), keys);
}

}  // namespace
