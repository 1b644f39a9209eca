#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "bench/LargeContactList.h"
#include "bench/RawRows.h"
#include "bench/RoadRatios.h"
#include "bench/TimesReporter.h"
#include "client/ClientTypes.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/ui/contacts/BuddyListTabsHost.h"
#include "tests/ui/contacts/TabSupport.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/thread/UiThread.h"

// The contacts tab over the contact list of a large network (10 000 contacts in 100 groups, 1 000 channels), headless
// on this thread, its list 15 rows high. (1) A refresh of 500 selected rows: the contact list's filtered snapshot
// and the tab's rebuild from it, re-selecting the 500, without a search and with a three-letter one that keeps every
// contact; its aim is one frame. (2) A screenful of 15 rows painted through the row renderer into the list's back
// buffer, interleaved with the same rows' texts and status icons drawn by cairo and pango straight into an image
// surface, with "ratio" (ours over raw).

namespace {

using namespace plat;

constexpr int kSelected = 500;
constexpr int kRowsInView = 15;
constexpr double kFrameMs = 16;
// Every contact's name holds it, no channel's or group's.
constexpr const wchar_t* kSearch = L"act";

class TabOfLargeList {
public:
    TabOfLargeList() {
        RegisterSystemClasses();
        InitCommonControls();
        test::AnswerTabQueries(m_client, {std::make_shared<CUserSettingsWin32>(nullptr, L"", L""), m_customization,
                                          &m_alerts, &m_solo, m_list});
        m_client.On<&CClient::GetStatusName>([](const int&) { return std::wstring(L"Available"); });
        bool manager = false;
        m_list->ApplyServerList(bench::LargeContactListText(), manager);
        m_icons.LoadImages(*m_customization);
        m_dispatcher = std::make_unique<kit::UiThread>();
        Open();
        SelectContacts();
    }
    ~TabOfLargeList() {
        DestroyWindow(m_frame);
        m_tab.reset();
    }

    // The snapshot made anew and the list rebuilt from it, with what the rebuild posted.
    void Rebuild() {
        SendMessage(m_tab->GetHwnd(), CContactsTabDlg::UM_REBUILD, 0, 0);
        RunPosted();
    }
    void Search(const std::wstring& text) { m_host.search = text; }
    std::size_t SelectedCount() {
        std::vector<CContactsTabDlg::Item> selected;
        m_tab->GetSelectedItems(selected);
        return selected.size();
    }
    // The rows in view drawn into the list's back buffer and copied to its surface.
    void Paint() const {
        InvalidateRect(List(), nullptr, false);
        UpdateWindow(List());
    }

    CContactDrawing& Drawing() { return *m_drawing; }
    CAnimationSource& Icons() { return m_icons; }
    std::shared_ptr<BUDDY_::CBuddyListSnapshot> Rows() { return m_host.GetContactsSnapshotRef(); }
    SIZE ListSize() const {
        RECT client{};
        GetClientRect(List(), &client);
        return {client.right, client.bottom};
    }
    int RowHeight() { return m_tab->GetRowHeight(); }

private:
    void Open() {
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        m_drawing = std::make_unique<CContactDrawing>(m_client, &m_host, m_icons, [] {});
        CContactsTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
        services.drawing = m_drawing.get();
        services.icons = &m_icons;
        services.talkButton = {[] {}, [] {}, [](bool) {}};
        services.requestRoleRecord = [](const std::shared_ptr<BUDDY_::CChannel>&, std::function<void(int)>) {
            return false;
        };
        m_tab = std::make_shared<CContactsTabDlg>(services, m_host);
        m_tab->Create(m_frame);
        SetWindowPos(m_frame, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        test::ShowAsCurrentTab(*m_tab, *m_drawing, m_frame);
        // The tab's frame and strips take what the list does not: the list grows by what it lacks of 15 rows.
        const int height = 200 + kRowsInView * RowHeight() - ListSize().cy;
        SetWindowPos(m_frame, nullptr, 0, 0, 300, height, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(m_tab->GetHwnd(), nullptr, 0, 0, 300, height, SWP_NOZORDER);
        Rebuild();
    }

    // Every twentieth contact, from the top.
    void SelectContacts() {
        const auto rows = Rows();
        int selected = 0;
        for (int row = 0, contacts = 0; row < rows->GetCount() && selected < kSelected; ++row) {
            if (rows->GetItem(row)->IsContactItem() && contacts++ % 20 == 0) {
                LVITEM item;
                item.state = item.stateMask = LVIS_SELECTED;
                SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
                ++selected;
            }
        }
        RunPosted();
    }
    // Runs the posted messages but paints nothing: painting is measured on its own.
    static void RunPosted() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
               PeekMessage(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    }
    HWND List() const { return GetDlgItem(m_tab->GetHwnd(), CContactsTabDlg::kList); }

    test::RecordingClient m_client;
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo = std::make_shared<CSoloManager>(&m_client);
    test::BuddyListTabsHost m_host{[this] { return m_list; }};
    CAnimationSource m_icons;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::unique_ptr<CContactDrawing> m_drawing;
    std::shared_ptr<CContactsTabDlg> m_tab;
    HWND m_frame = nullptr;
};

// Made in main and gone before it returns, while the window system still runs.
std::unique_ptr<TabOfLargeList> g_tab;

TabOfLargeList& Tab() {
    return *g_tab;
}

void RefreshOf500Selected(benchmark::State& state) {
    TabOfLargeList& tab = Tab();
    tab.Search(state.range(0) != 0 ? kSearch : L"");
    tab.Rebuild();
    for (auto _ : state) {
        tab.Rebuild();
    }
    state.counters["selected"] = static_cast<double>(tab.SelectedCount());
    tab.Search(L"");
    tab.Rebuild();
}

// The raw side of a screenful: the rows' names and status lines behind their status icons.
std::unique_ptr<bench::RawRows> RawScreenful(TabOfLargeList& tab) {
    LOGFONT boldFont;
    LOGFONT regularFont;
    GetFontInfo(tab.Drawing().GetBoldFont(), &boldFont);
    GetFontInfo(tab.Drawing().GetRegularFont(), &regularFont);
    auto raw = std::make_unique<bench::RawRows>(tab.ListSize(), tab.RowHeight(), boldFont, regularFont);
    CAnimation& strip = tab.Icons().GetAnimation(CAnimationSource::kStatusLarge);
    const auto rows = tab.Rows();
    for (int row = 0; row < kRowsInView && row < rows->GetCount(); ++row) {
        const auto item = rows->GetItem(row);
        std::wstring name;
        std::wstring status;
        CStatusRecord record;
        bool bold = false;
        tab.Drawing().BuildTexts(item, nullptr, true, name, status, record, bold);
        raw->Add(WideToUtf8(name), WideToUtf8(status), strip,
                 CContactDrawing::GetStatusFrame(item, strip.GetFrameCount()));
    }
    return raw;
}

void ScreenfulOfRows(benchmark::State& state) {
    TabOfLargeList& tab = Tab();
    const auto raw = RawScreenful(tab);
    bench::InterleavedTimes times;
    for (auto _ : state) {
        state.SetIterationTime(times.Measure([&] { tab.Paint(); }, [&] { raw->Paint(); }));
    }
    times.Report(state);
}

BENCHMARK(RefreshOf500Selected)
    ->ArgName("search")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::Repetitions())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenfulOfRows)->Iterations(bench::Repetitions())->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_tab = std::make_unique<TabOfLargeList>();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_tab.reset();
    const std::string iterations = "/iterations:" + std::to_string(bench::Repetitions());
    for (const char* search : {"0", "1"}) {
        const std::string name = std::string("RefreshOf500Selected/search:") + search + iterations;
        if (const double refresh = reporter.TimeOf(name); refresh > 0) {
            // The reporter's times are in the benchmark's unit, milliseconds.
            std::printf("%s: %.1f ms, aim < %.0f ms: %s\n", name.c_str(), refresh, kFrameMs,
                        refresh < kFrameMs ? "met" : "NOT met");
        }
    }
    benchmark::Shutdown();
    return 0;
}
