/*
 * Sets up the history window for tests over a real history manager, with a recording client that
 * hands out prepared settings, contacts and gallery. The constructor fills the client first, then
 * waits for the history to load; Open later creates the frame and window on the UI harness.
 * Helpers reach the window through that harness and mostly let its queue run dry, so that results
 * show the settled state. Stored items are dated by a virtual clock that moves a minute per item,
 * which gives them distinct times in a known order.
 */
#include "tests/ui/conversation/history/HistoryWindowFixture.h"

#include "commands/Services.h"
#include "foundation/CLanguageMngWin32.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/VirtualTime.h"

namespace test {

using namespace plat;

namespace {

// Seconds since the Unix epoch; the clock takes milliseconds, hence the factor of 1000 where it is
// set.
constexpr std::int64_t kNow = 1700000000;

}  // namespace

void FakeContactsCb::DrawRow(const std::shared_ptr<BUDDY_::CItem>&, HDC dc, const RECT& rect, bool, bool, bool, bool,
                             bool, HWND) {
    // The count lets a test tell whether, and how often, the contact's row was drawn.
    ++bandRows;
    FillRect(dc, &rect, GetStockBrush(GRAY_BRUSH));
}

// The initialisers use m_client and m_settingsFolder, which works because the header declares both
// before the members built from them. Moving those declarations would break this.
HistoryWindowFixture::HistoryWindowFixture()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_bob(std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr())),
      m_carol(std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr())),
      m_gallery(std::make_shared<CGallery>(nullptr, m_settingsFolder.Path().wstring(), commands::Services{})) {
    m_clock->SetUnixMs(kNow * 1000);
    m_client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    m_client.SetResult<&CClient::GetClock>(&m_cucoo);
    m_client.SetResult<&CClient::GetSettings>(m_settings);
    m_client.SetResult<&CClient::GetBuddyList>(m_list);
    m_client.SetResult<&CClient::GetGallery>(m_gallery);
    m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    // Written once, so that a policy loaded later has a settings file to apply to.
    m_settings->SetContactHistoryExclusiveDbAccess(false);
    for (const auto& contact : {m_bob, m_carol}) {
        contact->SetInList(true);
        EXPECT_TRUE(m_list->AddItem(contact));
    }
    // The manager receives the client, so the client's results are set before this point.
    m_history =
        std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
    // Loading goes on after the constructor returns. The manager is handed out through the client
    // only once it has finished, so the window does not meet a half-loaded history.
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !m_history->IsLoading(); }, 30000));
    m_client.SetResult<&CClient::GetHistoryManager>(m_history);
    m_ui.OnUi([this] { m_dispatch.emplace(); });
}

HistoryWindowFixture::~HistoryWindowFixture() {
    // The filter refers to this fixture and its window, so it is removed before either goes away.
    m_ui.SetMessageFilter(nullptr);
    m_ui.OnUi([this] {
        // The window holds a pointer to the dispatcher and has to go first; both are released on
        // the UI thread, where the dispatcher was made.
        m_window.reset();
        m_dispatch.reset();
    });
    // The client was given a shared pointer to the manager, so that result is replaced by null
    // before the fixture drops its own.
    m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    m_client.ClearJournal();
    m_history.reset();
}

FILETIME HistoryWindowFixture::NextMinute() {
    // The counter rises before use, so the first call gives 1700000060 seconds and the second
    // 1700000120. The time is then read back from the clock just set.
    m_clock->SetUnixMs((kNow + 60LL * ++m_minute) * 1000);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

std::shared_ptr<CHistoryItem> HistoryWindowFixture::Text(const std::wstring& text, bool incoming,
                                                         const std::shared_ptr<BUDDY_::CBuddy>& from) {
    const auto& contact = from ? from : m_bob;
    // Moves the clock for outgoing texts too, although only the incoming constructor is passed the
    // time.
    const FILETIME now = NextMinute();
    if (incoming) {
        return std::make_shared<CTextMessageHistoryItem>(contact, L"", L"", text, now);
    }
    return std::make_shared<CTextMessageHistoryItem>(*contact, text);
}

HistoryItemList HistoryWindowFixture::StoreTexts(int count, const std::wstring& prefix,
                                                 const std::shared_ptr<BUDDY_::CBuddy>& from, int first) {
    HistoryItemList items;
    for (int i = 0; i < count; ++i) {
        items.push_back(Text(prefix + std::to_wstring(first + i), true, from));
        // Marked before Store queues the items, so that they go into the history as already read.
        items.back()->SetRead(true);
    }
    Store(items);
    return items;
}

void HistoryWindowFixture::Store(const HistoryItemList& items) {
    std::size_t before = 0;
    HistoryItemList all;
    m_history->Search(L"", 0, all, 0);
    before = all.size();
    for (const auto& item : items) {
        m_history->QueueItem(item);
    }
    EXPECT_TRUE(RunUntil(
        *m_clock,
        [&] {
            HistoryItemList now;
            m_history->Search(L"", 0, now, 0);
            // Queued items arrive later, so this waits for the total to grow: with 3 stored and 2
            // queued it waits for 5. It counts and does not compare, so nothing else should be
            // adding records meanwhile. An empty list passes at once.
            return now.size() >= before + items.size();
        },
        30000));
    m_ui.RunUntilIdle();
}

HWND HistoryWindowFixture::Open(const std::shared_ptr<BUDDY_::CItem>& contact, int width, int height) {
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.rect = {0, 0, 100, 100};
    m_frame = m_ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); });
    m_ui.OnUi([&] {
        SetWindowPos(m_frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        m_window = std::make_shared<CHistoryDlg>(CHistoryDlg::Services{&m_client, &m_contacts, &*m_dispatch});
    });
    const HWND window = m_ui.Create([&] { return m_window->Create(m_frame); });
    // The filter stays installed while the window may be gone, hence the check for null before it
    // is used.
    m_ui.SetMessageFilter([this](MSG& message) { return m_window && m_window->PreTranslateMessage(message); });
    m_ui.OnUi([&] {
        RECT client{};
        GetClientRect(m_frame, &client);
        SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
        // Starts from an inactive, hidden window, then sets the style and activates it before the
        // contact is chosen, so that it is first shown with its contents decided.
        m_window->SetActive(false);
        m_window->Show(false);
        m_window->SetStyle(0);
        m_window->SetActive(true);
        m_window->ShowContact(contact);
        m_window->Show(true);
    });
    m_ui.RunUntilIdle();
    return window;
}

HWND HistoryWindowFixture::List() {
    return m_ui.Item(m_window->GetHwnd(), CHistoryDlg::kList);
}

std::vector<std::wstring> HistoryWindowFixture::Rows() {
    m_ui.RunUntilIdle();
    return m_ui.OnUi([&] {
        std::vector<std::wstring> rows;
        for (const auto& row : m_window->GetRows()) {
            // Each entry is the title, a bar and the display text. For the row that loads the full
            // history the part after the bar is left empty.
            rows.push_back(row->GetTitle({}) + L"|" +
                           (m_window->IsLoadFullRow(row) ? L"" : row->GetDisplayText(m_cucoo, false, true)));
        }
        return rows;
    });
}

int HistoryWindowFixture::RowCount() {
    m_ui.RunUntilIdle();
    const int rows = m_ui.OnUi([&] { return static_cast<int>(m_window->GetRows().size()); });
    // Checks that the list control and the window's own rows agree; on a mismatch the test fails
    // but goes on with the window's count.
    EXPECT_EQ(static_cast<int>(m_ui.Send(List(), 0, LVM_GETITEMCOUNT)), rows);
    return rows;
}

std::vector<int> HistoryWindowFixture::SelectedRows() {
    std::vector<int> rows;
    // The search begins after the given row, so -1 starts at the top, and a result of -1 ends it.
    // With rows 1 and 3 selected the calls give 1, 3, -1, so the result is in ascending order.
    for (int row = static_cast<int>(m_ui.Send(List(), 0, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         row >= 0;
         row = static_cast<int>(m_ui.Send(List(), 0, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) {
        rows.push_back(row);
    }
    return rows;
}

void HistoryWindowFixture::SelectOnly(const std::vector<int>& rows) {
    m_ui.OnUi([&] {
        LVITEM change;
        change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&change));
        for (const int row : rows) {
            // The first row given also gets the focus: {2, 4} selects both and focuses 2. With an
            // empty list the loop is skipped and only the reset above is sent.
            change.state = LVIS_SELECTED | (row == rows.front() ? LVIS_FOCUSED : 0);
            SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&change));
        }
    });
}

void HistoryWindowFixture::DoubleClickRow(int row) {
    // The row has to be scrolled into view first, or the point computed from its rectangle could
    // lie outside the list.
    m_ui.Send(List(), 0, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row));
    // LVM_GETITEMRECT reads from `left` which part of the row is wanted and then overwrites the
    // whole rectangle.
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    m_ui.Send(List(), 0, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    m_ui.Send(List(), 0, WM_LBUTTONDBLCLK, 0, MAKELPARAM(rect.left + 20, (rect.top + rect.bottom) / 2));
    m_ui.RunUntilIdle();
}

void HistoryWindowFixture::DoubleClickBelowTheRows() {
    RECT client{};
    m_ui.OnUi([&] { GetClientRect(List(), &client); });
    // Aims two pixels above the bottom edge, so it misses the rows only when they leave that part
    // of the list empty.
    m_ui.Send(List(), 0, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, client.bottom - 2));
    m_ui.RunUntilIdle();
}

void HistoryWindowFixture::Command(int id) {
    // With a zero high word and no control handle the message looks like a menu choice.
    m_ui.Send(m_window->GetHwnd(), 0, WM_COMMAND, static_cast<WPARAM>(id));
    m_ui.RunUntilIdle();
}

int HistoryWindowFixture::TopRow() {
    return static_cast<int>(m_ui.Send(List(), 0, LVM_GETTOPINDEX));
}

void HistoryWindowFixture::PressThroughFilter(UINT vk) {
    m_ui.Press(vk);
    m_ui.RunUntilIdle();
}

HistoryItemList HistoryWindowFixture::StoredOf(const std::shared_ptr<BUDDY_::CItem>& contact) {
    HistoryItemList items;
    // Asks the history manager and not the window, so a test can compare what is stored with what
    // is shown.
    m_history->GetContactPage(contact, items, 0);
    return items;
}

}  // namespace test
