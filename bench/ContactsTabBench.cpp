#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "bench/LargeContactList.h"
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
#include "platform/toolkit/text/PangoText.h"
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

// The raw side of a screenful: what the rows show (status icon, bold name, status line, each line cut with an
// ellipsis) drawn by cairo and pango into an image surface of the list's size, from texts and icon frames made
// beforehand, with the same font map and fonts.
class RawScreenful {
public:
    explicit RawScreenful(TabOfLargeList& tab)
        : m_size(tab.ListSize()),
          m_rowHeight(tab.RowHeight()),
          m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_size.cx, m_size.cy)) {
        auto& pango = detail::SharedPango();
        std::lock_guard lock(pango.mutex);
        LOGFONT font;
        GetFontInfo(tab.Drawing().GetBoldFont(), &font);
        m_bold = detail::Describe(font, detail::CharacterHeight(pango, font));
        GetFontInfo(tab.Drawing().GetRegularFont(), &font);
        m_regular = detail::Describe(font, detail::CharacterHeight(pango, font));
        CAnimation& strip = tab.Icons().GetAnimation(CAnimationSource::kStatusLarge);
        const auto rows = tab.Rows();
        for (int row = 0; row < kRowsInView && row < rows->GetCount(); ++row) {
            const auto item = rows->GetItem(row);
            std::wstring name;
            std::wstring status;
            CStatusRecord record;
            bool bold = false;
            tab.Drawing().BuildTexts(item, nullptr, true, name, status, record, bold);
            Row made = WithIcon(strip, CContactDrawing::GetStatusFrame(item, strip.GetFrameCount()));
            made.name = WideToUtf8(name);
            made.status = WideToUtf8(status);
            m_rows.push_back(std::move(made));
        }
    }
    ~RawScreenful() {
        for (const Row& row : m_rows) {
            cairo_surface_destroy(row.icon);
            DeleteObject(row.iconBitmap);
        }
        cairo_surface_destroy(m_surface);
    }
    RawScreenful(const RawScreenful&) = delete;
    RawScreenful& operator=(const RawScreenful&) = delete;

    void Paint() {
        auto& pango = detail::SharedPango();
        std::lock_guard lock(pango.mutex);
        cairo_t* cr = cairo_create(m_surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        int top = 0;
        for (const Row& row : m_rows) {
            if (row.icon) {
                const int size = cairo_image_surface_get_height(row.icon);
                cairo_set_source_surface(cr, row.icon, 4, top + (m_rowHeight - size) / 2.0);
                cairo_paint(cr);
            }
            const int left = 4 + (row.icon ? cairo_image_surface_get_width(row.icon) + 4 : 0);
            DrawLine(pango, cr, row.name, m_bold.get(), left, top + 2);
            DrawLine(pango, cr, row.status, m_regular.get(), left, top + m_rowHeight / 2);
            top += m_rowHeight;
        }
        cairo_destroy(cr);
    }

private:
    struct Row {
        std::string name;
        std::string status;
        HBITMAP iconBitmap = nullptr;
        cairo_surface_t* icon = nullptr;
    };
    // The frame's pixels, premultiplied as cairo takes them.
    static Row WithIcon(CAnimation& strip, int frame) {
        Row row;
        row.iconBitmap = strip.CopyFrameBitmap(frame);
        if (row.iconBitmap) {
            row.icon = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(row.iconBitmap->PixelData()), CAIRO_FORMAT_ARGB32,
                row.iconBitmap->width, row.iconBitmap->height, row.iconBitmap->width * 4);
        }
        return row;
    }
    void DrawLine(detail::PangoText& pango, cairo_t* cr, const std::string& text,
                  const PangoFontDescription* description, int left, int top) const {
        PangoLayout* layout = pango_layout_new(pango.context);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        pango_layout_set_single_paragraph_mode(layout, true);
        pango_layout_set_width(layout, (m_size.cx - left - 4) * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, left, top);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }

    const SIZE m_size;
    const int m_rowHeight;
    cairo_surface_t* m_surface;
    detail::Description m_bold;
    detail::Description m_regular;
    std::vector<Row> m_rows;
};

void ScreenfulOfRows(benchmark::State& state) {
    TabOfLargeList& tab = Tab();
    RawScreenful raw(tab);
    bench::InterleavedTimes times;
    for (auto _ : state) {
        state.SetIterationTime(times.Measure([&] { tab.Paint(); }, [&] { raw.Paint(); }));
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
