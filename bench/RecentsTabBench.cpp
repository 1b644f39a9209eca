#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "bench/LargeContactList.h"
#include "bench/LargeHistory.h"
#include "bench/RawRows.h"
#include "bench/RoadRatios.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryManager.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/ui/contacts/BuddyListTabsHost.h"
#include "tests/ui/contacts/TabSupport.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/RecentRowDrawing.h"
#include "ui/contacts/rows/RecentRowFacts.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/thread/UiThread.h"

// The recents tab over a history holding a text from each of the 10 000 contacts of a large network's list (with its
// 1 000 channels), headless on this thread, its list 15 rows high, without and with the unanswered calls marked
// (mode 0 and 1). (1) A refresh of the 10 000 entries under a
// three-letter search that keeps them all: every entry's text looks its partner up in the contact list; two such
// searches take turns, so that each refresh filters anew. (2) A screenful of 15 recents rows painted through the
// tab into the list's back buffer, interleaved with the same rows' texts and status icons drawn by cairo and pango
// straight into an image surface, with "ratio" (ours over raw).

namespace {

using namespace plat;

constexpr int kRowsInView = 15;
// Both held by every contact's name, "contact-100000" onwards.
constexpr const wchar_t* kSearches[] = {L"act", L"tac"};

class RecentsOfLargeHistory {
public:
    // `unanswered`: the unanswered-calls mode, under which each row painted asks the history whether its
    // conversation is unanswered.
    explicit RecentsOfLargeHistory(int unanswered) {
        RegisterSystemClasses();
        InitCommonControls();
        test::AnswerTabQueries(m_client, {m_settings, m_customization, &m_alerts, &m_solo, m_list});
        m_client.SetResult<&CClient::GetClock>(&m_clock);
        m_settings->SetUnansweredCallsMode(unanswered);
        bool manager = false;
        m_list->ApplyServerList(bench::LargeContactListText(), manager);
        m_icons.LoadImages(*m_customization);
        FillHistory();
        m_dispatcher = std::make_unique<kit::UiThread>();
        Open();
    }
    ~RecentsOfLargeHistory() {
        DestroyWindow(m_frame);
        m_tab.reset();
        m_dispatcher.reset();
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_history.reset();
    }

    // The tab's copy filtered anew by the search and the list refreshed from it, with what that posted.
    std::size_t Refresh(const std::wstring& search) {
        m_host.search = search;
        m_tab->Refresh();
        RunPosted();
        return static_cast<std::size_t>(m_tab->GetItemCount());
    }
    void Paint() const {
        InvalidateRect(List(), nullptr, false);
        UpdateWindow(List());
    }

    // The rows in view as the raw side draws them.
    std::unique_ptr<bench::RawRows> RawScreenful() {
        LOGFONT regular;
        GetFontInfo(reinterpret_cast<HFONT>(SendMessage(List(), WM_GETFONT, 0, 0)), &regular);
        LOGFONT bold = regular;
        bold.lfWeight = FW_BOLD;
        RECT client{};
        GetClientRect(List(), &client);
        auto raw =
            std::make_unique<bench::RawRows>(SIZE{client.right, client.bottom}, m_tab->GetRowHeight(), bold, regular);
        CAnimation& strip = m_icons.GetAnimation(CAnimationSource::kStatusLarge);
        const contactsui::RecentRowFacts facts(m_client);
        for (int row = 0; row < kRowsInView && row < m_tab->GetItemCount(); ++row) {
            contactsui::RecentRow shown;
            shown.partner = facts.FindPartner(*m_tab->EntryAt(row));
            const contactsui::RecentRowTexts texts = m_tab->GetRowTexts(row);
            raw->Add(WideToUtf8(texts.title), WideToUtf8(texts.second), strip,
                     contactsui::RecentRowDrawing::StatusFrame(shown));
        }
        return raw;
    }

private:
    // A read text from each contact, a second apart, written as the store writes them; the recents read again.
    void FillHistory() {
        m_history = std::make_shared<CHistoryManager>(&m_client, L"bench", bench::Folder().Path("recents"),
                                                      MESSAGING::Services{});
        while (m_history->IsLoading()) {
            Sleep(10);
        }
        FILETIME time{};
        GetSystemTimeAsFileTime(&time);
        for (int contact = 0; contact < bench::kListContacts; ++contact) {
            const auto buddy = m_list->FindBuddy(L"contact-" + std::to_wstring(100000 + contact));
            if (!buddy) {
                continue;
            }
            time.value += 10000000;
            auto text = std::make_shared<CTextMessageHistoryItem>(buddy, L"", L"", L"see you at the gate", time);
            text->SetRead(true);
            m_history->GetStorage()->AddItem(text);
        }
        m_history->ReloadRecents();
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
    }
    void Open() {
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        CRecentTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
        services.icons = &m_icons;
        services.talkButton = {[] {}, [] {}, [](bool) {}};
        m_tab = std::make_shared<CRecentTabDlg>(services, m_host);
        m_tab->Create(m_frame);
        const int height = kRowsInView * m_tab->GetRowHeight() + 2;
        SetWindowPos(m_frame, nullptr, 0, 0, 300, height, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(m_tab->GetHwnd(), nullptr, 0, 0, 300, height, SWP_NOZORDER);
        m_tab->SetListAvailable(true);
        m_tab->Show(true);
        m_tab->Activate();
        Refresh(L"");
    }
    // Runs the posted messages and the dispatcher's calls but paints nothing: painting is measured on its own.
    static void RunPosted() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
               PeekMessage(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    }
    HWND List() const { return GetDlgItem(m_tab->GetHwnd(), CRecentTabDlg::kList); }

    test::RecordingClient m_client;
    CucooClock m_clock;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo = std::make_shared<CSoloManager>(&m_client);
    test::BuddyListTabsHost m_host{[this] { return m_list; }};
    CAnimationSource m_icons;
    std::shared_ptr<CHistoryManager> m_history;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::shared_ptr<CRecentTabDlg> m_tab;
    HWND m_frame = nullptr;
};

// Made for each benchmark and gone at its end, while the window system still runs.
void RecentsRefreshOf10000(benchmark::State& state) {
    RecentsOfLargeHistory recents(static_cast<int>(state.range(0)));
    std::size_t turn = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = recents.Refresh(kSearches[turn++ % 2]);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void ScreenfulOfRecentsRows(benchmark::State& state) {
    RecentsOfLargeHistory recents(static_cast<int>(state.range(0)));
    const auto raw = recents.RawScreenful();
    bench::InterleavedTimes times;
    for (auto _ : state) {
        state.SetIterationTime(times.Measure([&] { recents.Paint(); }, [&] { raw->Paint(); }));
    }
    times.Report(state);
}

BENCHMARK(RecentsRefreshOf10000)
    ->ArgName("unanswered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::Repetitions())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenfulOfRecentsRows)
    ->ArgName("unanswered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::Repetitions())
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
