/*
 * Runs six benchmarks in the order they are registered, then sets each window time against its raw
 * query. A raw run opens its own connection, prepares one statement and steps through all its rows
 * in each iteration. The window runs share one window, built on first use and kept until the
 * process ends, so each brings it to the wanted view before its timed loop. Every run checks its
 * row count and reports an error when the count is not the expected one.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "bench/LargeHistory.h"
#include "bench/TimesReporter.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryManager.h"
#include "history/LikePattern.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SqliteSetup.h"
#include "platform/kernel/Sync.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/thread/UiThread.h"

// The history window's reloads on the large history of the history benchmark (1 000 000 items over 1 000 contacts,
// 1 000 each), against the raw SQLite query that returns the same rows with every column read: a contact's page of
// the newest 25, its full history of 1 000, and a search's page of 25. The window is made and reloaded on this
// thread, as the UI thread does it. After the runs the ratios are printed.

namespace {

using namespace plat;

constexpr int kPage = 25;
constexpr int kContact = 7;
// Matches the messages whose number starts with 99: 99, 990 to 999 and so on up to 990000 to
// 999999, 11 111 in all. The newest 25 are 999975 to 999999, so the page is full.
constexpr wchar_t kSearch[] = L"number 99";
// The inner query takes the newest rows by descending time, and the outer one turns them back into
// ascending order. Ascending order with a limit alone would give the oldest rows.
constexpr char kContactPage[] =
    "SELECT * FROM (SELECT * FROM Entries WHERE ContactId=?1 ORDER BY Timestamp DESC LIMIT ?2) ORDER BY Timestamp ASC";
constexpr char kContactItems[] = "SELECT * FROM Entries WHERE ContactId=?1 ORDER BY Timestamp ASC";
constexpr char kSearchPage[] =
    "SELECT * FROM (SELECT * FROM Entries WHERE (Contact LIKE ?1 ESCAPE '\\' OR ContactDisplayName LIKE ?1 ESCAPE "
    "'\\' OR Message LIKE ?1 ESCAPE '\\' OR AuthorInChannel LIKE ?1 ESCAPE '\\' OR AuthorInChannelDisplayName LIKE "
    "?1 ESCAPE '\\') ORDER BY Timestamp DESC LIMIT ?2) ORDER BY Timestamp ASC";

// Alice's window over the large history, its contact list knowing the contact of the pages. Without settings the
// store keeps every item, as the history benchmark's store does.
class LargeHistoryWindow {
public:
    LargeHistoryWindow() {
        RegisterSystemClasses();
        InitCommonControls();
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::GetClock>(&m_clock);
        m_history = std::make_shared<CHistoryManager>(&m_client, L"bench", bench::LargeFolder(), MESSAGING::Services{});
        // The store loads in the background, so the wait keeps that work out of the timed reloads.
        while (m_history->IsLoading()) {
            Sleep(10);
        }
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
        m_contact = m_list->FindOrMakeItem(bench::ContactKey(kContact), L"contact" + std::to_wstring(kContact), false);
        m_dispatcher.emplace();
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        SetWindowPos(m_frame, nullptr, 0, 0, 320, 480, SWP_NOMOVE | SWP_NOZORDER);
        // The window gets plain pointers to the client and the dispatcher, so both must outlive
        // it.
        m_window = std::make_shared<CHistoryDlg>(CHistoryDlg::Services{&m_client, nullptr, &*m_dispatcher});
        const HWND window = m_window->Create(m_frame);
        SetWindowPos(window, nullptr, 0, 0, 320, 480, SWP_NOZORDER);
        m_window->SetActive(true);
        m_window->Show(true);
    }
    // Takes things down against the order of construction: the window goes before its parent frame
    // and the dispatcher it points to. The client's reference to the history is cleared before the
    // fixture's own, while the client and the clock still exist.
    ~LargeHistoryWindow() {
        m_window.reset();
        DestroyWindow(m_frame);
        m_dispatcher.reset();
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_history.reset();
    }

    void ShowContact() { m_window->ShowContact(m_contact); }
    // Back to the contacts first, which leaves the full history.
    void ShowSearch() {
        SendMessage(m_window->GetHwnd(), WM_COMMAND, CHistoryDlg::kBack, 0);
        m_window->ShowSearch(kSearch);
    }
    // The "Load full history" row double-clicked.
    void LoadFullHistory() {
        const HWND list = GetDlgItem(m_window->GetHwnd(), CHistoryDlg::kList);
        // Row 0 is scrolled into view first, since the double-click is sent to a point in the
        // list's client area.
        SendMessage(list, LVM_ENSUREVISIBLE, 0, 0);
        // LVM_GETITEMRECT reads from the left field which part of the row is wanted, then
        // overwrites the whole rectangle. The click goes to the row's middle: a row from 0 to 18
        // gives y = 9.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        SendMessage(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, (row.top + row.bottom) / 2));
    }
    // SendMessage returns once the window has handled the message, so the caller's timing covers
    // that handling and the rows are counted after it.
    std::size_t Reload() {
        SendMessage(m_window->GetHwnd(), CHistoryDlg::UM_RELOAD, 0, 0);
        return m_window->GetRows().size();
    }

private:
    test::RecordingClient m_client;
    CucooClock m_clock;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<CHistoryManager> m_history;
    std::shared_ptr<BUDDY_::CItem> m_contact;
    std::optional<kit::UiThread> m_dispatcher;
    HWND m_frame = nullptr;
    std::shared_ptr<CHistoryDlg> m_window;
};

// The first call comes from ShowContact or ShowSearch, ahead of the timed loop, so building the
// window is not measured. The view left by one benchmark is still there for the next.
LargeHistoryWindow& Window() {
    static LargeHistoryWindow window;
    return window;
}

void RunWindow(benchmark::State& state, std::size_t rows) {
    for (auto _ : state) {
        if (const std::size_t shown = Window().Reload(); shown != rows) {
            state.SkipWithError(("the window shows " + std::to_string(shown) + " rows").c_str());
        }
    }
}

// Expects 26 rows: the 25 items and the row that offers the full history.
void WindowContactPage(benchmark::State& state) {
    Window().ShowContact();
    RunWindow(state, kPage + 1);
}

// The contact's page has to be shown first, as its first row is the one double-clicked. Expects 1
// 000 000 / 1 000 = 1 000 rows; a double-click without effect would leave 26 and be reported.
void WindowFullHistory(benchmark::State& state) {
    Window().ShowContact();
    Window().LoadFullHistory();
    RunWindow(state, bench::kLargeItems / bench::kContacts);
}

void WindowSearchPage(benchmark::State& state) {
    Window().ShowSearch();
    RunWindow(state, kPage + 1);
}

// The query's rows with every column read; `text` is bound first when given, then the limit when not 0.
void RunRaw(benchmark::State& state, const char* sql, const std::string& text, int limit, int rows) {
    Kompex::SQLiteDatabase database((bench::LargeFolder() / bench::kDatabase).string(), bench::kFileFlags);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(database.GetHandle(), sql, -1, &query, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_bind_text(query, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        // The full history query has no second parameter, so its limit of 0 leaves this binding
        // out.
        if (limit != 0) {
            sqlite3_bind_int(query, 2, limit);
        }
        int read = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            // Asking for the byte count makes SQLite fetch each value, and numbers are turned into
            // text for it. The sum is handed to DoNotOptimize so that the reads count as used.
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, column));
            }
            ++read;
        }
        sqlite3_reset(query);
        if (read != rows) {
            state.SkipWithError(("the query returned " + std::to_string(read) + " rows").c_str());
        }
    }
    benchmark::DoNotOptimize(bytes);
    // The statement has to go before the connection, which is closed when the database object
    // leaves scope.
    sqlite3_finalize(query);
}

void RawContactPage(benchmark::State& state) {
    RunRaw(state, kContactPage, bench::ContactKey(kContact), kPage, kPage);
}

void RawFullHistory(benchmark::State& state) {
    RunRaw(state, kContactItems, bench::ContactKey(kContact), 0, bench::kLargeItems / bench::kContacts);
}

void RawSearchPage(benchmark::State& state) {
    RunRaw(state, kSearchPage, history::ContainsPattern(kSearch), kPage, kPage);
}

// The raw queries first: the window's store then holds the file exclusively, as the store always does.
BENCHMARK(RawContactPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawFullHistory)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawSearchPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowContactPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowFullHistory)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowSearchPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // SQLite accepts a threading mode only before it is initialised, so this precedes every
    // connection.
    history::ConfigureSqliteSerializedMode();
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are those BENCHMARK registers from the functions, so renaming a function means
    // changing it here too.
    reporter.PrintRatio("WindowContactPage", "RawContactPage");
    reporter.PrintRatio("WindowFullHistory", "RawFullHistory");
    reporter.PrintRatio("WindowSearchPage", "RawSearchPage");
    benchmark::Shutdown();
    return 0;
}
