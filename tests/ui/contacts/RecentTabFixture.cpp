/*
 * Sets up a recents tab over a real history and drives it for the tests. The constructor prepares
 * the recording client, the settings and three contacts, then makes the history; Open, which must
 * come before any call that reads the tab, makes the window and the tab on the UI thread. Items
 * reach the tab through the history, either queued by Store or written straight to its storage by
 * ReceiveVoice. Time is virtual, so the waits advance the clock rather than sleep. The reading
 * methods first let the UI thread run what was posted, then read the controls.
 */
#include "tests/ui/contacts/RecentTabFixture.h"

#include "commands/Services.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/contacts/TabSupport.h"
#include "ui/contacts/ContactsServices.h"

namespace test {

using namespace plat;

namespace {

// In seconds, while the limit below is in milliseconds of virtual time.
constexpr std::int64_t kNow = 1700000000;
constexpr std::uint64_t kWaitMs = 60000;

}  // namespace

// The contacts are made with the lock of m_list, so m_list has to be declared before them in the
// class.
RecentTabFixture::RecentTabFixture()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_solo(std::make_shared<CSoloManager>(&m_client)),
      m_bob(std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr())),
      m_carol(std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr())),
      m_dave(std::make_shared<BUDDY_::CBuddy>(L"dave", m_list->GetModelLockPtr())),
      m_gallery(std::make_shared<CGallery>(nullptr, m_galleryFolder.Path().wstring(), commands::Services{})) {
    m_clock->SetUnixMs(kNow * 1000);
    AnswerTabQueries(m_client, {m_settings, m_customization, &m_alerts, &m_solo, m_list});
    m_client.SetResult<&CClient::GetClock>(&m_cucoo);
    m_client.SetResult<&CClient::GetGallery>(m_gallery);
    m_client.SetResult<&CClient::IsSignedIn>(true);
    m_settings->SetContactHistoryExclusiveDbAccess(false);
    m_settings->SetEnableHistory(true);
    m_settings->SetUnansweredCallsMode(1);
    m_icons.LoadImages(*m_customization);
    for (const auto& contact : {m_bob, m_carol, m_dave}) {
        contact->SetInList(true);
        contact->SetStatusInfo(CStatusRecord{L"", 2});
        contact->SetPresenceFlag(true);
        EXPECT_TRUE(m_list->AddItem(contact));
        m_host.items.push_back(contact);
    }
    // Comes after the client's answers and the settings, because the history manager is
    // constructed on that client.
    NewHistory();
    // Made on the UI thread, where the destructor also ends it.
    m_ui.OnUi([this] { m_dispatcher = std::make_unique<kit::UiThread>(); });
}

RecentTabFixture::~RecentTabFixture() {
    // The tab goes before the dispatcher, since its services were made from the dispatcher in
    // Open.
    m_ui.OnUi([this] {
        m_tab.reset();
        m_dispatcher.reset();
    });
    // The client stops answering with the history before m_history lets go of it, so a query
    // during the teardown finds none.
    m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    m_client.ClearJournal();
    m_history.reset();
}

// The old manager is let go before the new one is made, because both use the same folder. The
// client answers with the new one only after the wait for its loading; if that takes more than
// kWaitMs, the test is marked as failed but goes on.
void RecentTabFixture::NewHistory() {
    m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    m_history.reset();
    m_history =
        std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !m_history->IsLoading(); }, kWaitMs));
    m_client.SetResult<&CClient::GetHistoryManager>(m_history);
}

// Counts from kNow and not from the clock's present time, so virtual time spent in waits does not
// shift the dates. The counter is raised first: the first call gives kNow + 60 seconds, the second
// kNow + 120.
FILETIME RecentTabFixture::NextMinute() {
    m_clock->SetUnixMs((kNow + 60LL * ++m_minute) * 1000);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

std::shared_ptr<CHistoryItem> RecentTabFixture::ReceiveText(const std::shared_ptr<BUDDY_::CBuddy>& from,
                                                            const std::wstring& text) {
    auto item = std::make_shared<CTextMessageHistoryItem>(from, L"", L"", text, NextMinute());
    item->SetRead(true);
    Store({item});
    return item;
}

std::shared_ptr<CHistoryItem> RecentTabFixture::SendText(const std::shared_ptr<BUDDY_::CBuddy>& to,
                                                         const std::wstring& text) {
    // This item's constructor takes no time and dates the item by the clock, so the clock is moved
    // on first and the returned time is not needed.
    NextMinute();
    auto item = std::make_shared<CTextMessageHistoryItem>(*to, text);
    Store({item});
    return item;
}

// Written to the store as the voice's end writes it; the recents are read from the store again.
std::shared_ptr<CHistoryItem> RecentTabFixture::ReceiveVoice(const std::shared_ptr<BUDDY_::CBuddy>& from,
                                                             bool withPayload) {
    auto item = history_test::StoreIncomingVoice(*m_history->GetStorage(), from, NextMinute(), withPayload, false);
    // The item went to the storage without QueueItem, so the contact's new message is counted here
    // by hand and the recents are reloaded explicitly.
    m_list->AddNewMessageRef(from, item->GetHistoryId());
    m_history->ReloadRecents();
    m_ui.RunUntilIdle();
    return item;
}

// Queued items are stored later, so the method waits until the history's search returns enough of
// them: with 4 found before and 2 queued, until it returns 6. The count has to be taken before the
// queueing, or an item already written would be counted twice and the wait would run to its limit.
void RecentTabFixture::Store(const HistoryItemList& items) {
    HistoryItemList all;
    m_history->Search(L"", 0, all, 0);
    const std::size_t before = all.size();
    for (const auto& item : items) {
        m_history->QueueItem(item);
    }
    EXPECT_TRUE(RunUntil(
        *m_clock,
        [&] {
            HistoryItemList now;
            m_history->Search(L"", 0, now, 0);
            return now.size() >= before + items.size();
        },
        kWaitMs));
    m_ui.RunUntilIdle();
}

// Each round empties the UI thread's queue and then asks `done` on that thread, so `done` may
// touch the tab directly. The result is false when kWaitMs passes first.
bool RecentTabFixture::WaitFor(const std::function<bool()>& done) {
    return RunUntil(
        *m_clock,
        [&] {
            m_ui.RunUntilIdle();
            return m_ui.OnUi(done);
        },
        kWaitMs);
}

HWND RecentTabFixture::Open(int width, int height) {
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.rect = {0, 0, 100, 100};
    m_window = m_ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); });
    m_ui.OnUi([&] {
        // Replaces the template's size with the one asked for, in pixels, before the tab is made
        // and fitted to the client area.
        SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        CRecentTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
        services.icons = &m_icons;
        // Nothing real is behind the talk button: releases are counted, and each change of its
        // permission is appended to m_allowed, whose last entry is the present state.
        services.talkButton = {[] {}, [this] { ++m_releases; }, [this](bool allowed) { m_allowed.push_back(allowed); }};
        m_tab = std::make_shared<CRecentTabDlg>(services, m_host);
    });
    const HWND tab = m_ui.Create([&] { return m_tab->Create(m_window); });
    // The filter stays set after the destructor has reset the tab, hence the check of m_tab.
    m_ui.SetMessageFilter([this](MSG& message) { return m_tab && m_tab->PreTranslateMessage(message); });
    m_ui.OnUi([&] {
        RECT client{};
        GetClientRect(m_window, &client);
        SetWindowPos(tab, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
        m_tab->SetListAvailable(true);
        m_tab->Show(true);
        m_tab->Activate();
    });
    m_ui.RunUntilIdle();
    return tab;
}

// Needs Open first, since m_tab is null until then.
HWND RecentTabFixture::List() {
    return m_ui.Item(m_tab->GetHwnd(), CRecentTabDlg::kList);
}

std::vector<std::wstring> RecentTabFixture::Rows() {
    m_ui.RunUntilIdle();
    // The count and the texts are read in one call on the UI thread, so no posted refresh can
    // change the rows in between.
    return m_ui.OnUi([&] {
        std::vector<std::wstring> rows;
        for (int row = 0; row < m_tab->GetItemCount(); ++row) {
            rows.push_back(m_tab->GetItemText(row));
        }
        return rows;
    });
}

int RecentTabFixture::RowCount() {
    m_ui.RunUntilIdle();
    return static_cast<int>(m_ui.Send(List(), 0, LVM_GETITEMCOUNT));
}

std::vector<int> RecentTabFixture::Selected() {
    m_ui.RunUntilIdle();
    return m_ui.OnUi([&] {
        std::vector<int> rows;
        // A start of -1 makes the search begin at the first row, and a negative answer ends it, so
        // the rows come in ascending order and an empty selection gives an empty vector.
        for (auto row = SendMessage(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
             row = SendMessage(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
            rows.push_back(static_cast<int>(row));
        }
        return rows;
    });
}

void RecentTabFixture::SelectRows(const std::vector<int>& rows) {
    m_ui.OnUi([&] {
        LVITEM none;
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        none.state = 0;
        // Row -1 addresses all rows, so the old selection and focus are cleared first. An empty
        // `rows` therefore leaves nothing selected.
        SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
        for (const int row : rows) {
            LVITEM item;
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            // A list view has one focused row, so the focus moves along and ends on the last
            // entry: {0, 2} selects both rows and focuses row 2.
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
    });
    m_ui.RunUntilIdle();
}

POINT RecentTabFixture::RowPoint(int row, int x) {
    return m_ui.OnUi([&] {
        // LVM_GETITEMRECT reads from `left` which part of the row is wanted and then overwrites
        // the rectangle, so LVIR_BOUNDS has to be put there first.
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return POINT{x, (rect.top + rect.bottom) / 2};
    });
}

RecentRowLayout RecentTabFixture::LayoutOf(int row) {
    m_ui.RunUntilIdle();
    return m_ui.OnUi([&] { return m_tab->LiveLayout(row); });
}

std::wstring RecentTabFixture::Notice() {
    m_ui.RunUntilIdle();
    // The control may still hold a text while hidden, so visibility is asked first.
    return m_ui.IsVisible(m_tab->GetHwnd(), CRecentTabDlg::kNotice)
               ? m_ui.Text(m_tab->GetHwnd(), CRecentTabDlg::kNotice)
               : std::wstring();
}

}  // namespace test
