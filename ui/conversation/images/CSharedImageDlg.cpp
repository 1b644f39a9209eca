/*
 * Runs the modal picture viewer: on opening it measures its controls, reads the pictures of a
 * contact or a search from the history, sizes itself to the picture and centres over its owner.
 * Show is the path by which a picture reaches the header, the picture area and the counter;
 * stepping, arrivals and changed records go through it. The browser holds the list and the
 * position in it, while m_image holds the picture shown. OnImageArrived, which other threads may
 * call, changes only m_arrivals, under m_arrivalLock, and leaves the rest to TakeArrivals on the
 * UI thread.
 */
#include "ui/conversation/images/CSharedImageDlg.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Time.h"
#include "platform/system/CharCase.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/conversation/images/WorkAreaFit.h"
#include "ui/kit/dialogs/SizingLimits.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

namespace {

constexpr int kLeastIconHeight = 40;
constexpr int kHeaderPadding = 4;
// What the least client height holds besides the header and a button.
constexpr int kLeastPictureHeight = 224;
// One hour in the 100-nanosecond units of FILETIME: 3600 seconds times 10,000,000.
constexpr std::uint64_t kReviewWait = 3600ULL * 10000000ULL;
constexpr int kReviewWaiting = 1;
constexpr int kReviewTimedOut = 5;

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text, &size);
    return size.cx;
}

RECT WindowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

void Place(HWND control, const RECT& rect) {
    MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
}

}  // namespace

CSharedImageDlg::CSharedImageDlg(const Services& services, std::shared_ptr<CHistoryItemImage> image)
    : m_client(services.client), m_uiThread(services.uiThread), m_image(std::move(image)), m_header(services.client) {}

void CSharedImageDlg::SetContext(std::shared_ptr<BUDDY_::CItem> contact, std::wstring searchText) {
    m_contact = std::move(contact);
    m_searchText = std::move(searchText);
}

INT_PTR CSharedImageDlg::DoModal(HWND owner) {
    return m_template.IsValid() ? DoModalIndirect(m_template.Get(), owner) : -1;
}

bool CSharedImageDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                           DWORD mapId) {
    using Map = MessageMap<CSharedImageDlg>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CSharedImageDlg::OnInitDialog),
        Map::OnMessage(WM_SIZE, &CSharedImageDlg::OnSize),
        Map::OnMessage(WM_SIZING, &CSharedImageDlg::OnSizing),
        Map::OnMessage(WM_GETMINMAXINFO, &CSharedImageDlg::OnGetMinMaxInfo),
        Map::OnCommand(kPrevious, &CSharedImageDlg::OnStep),
        Map::OnCommand(kNext, &CSharedImageDlg::OnStep),
        Map::OnCommand(kNaturalSize, &CSharedImageDlg::OnNaturalSize),
        Map::OnCommand(kSave, &CSharedImageDlg::OnSave),
        Map::OnCommand(IDOK, &CSharedImageDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CSharedImageDlg::OnEnd),
        Map::OnCommand(kDelete, &CSharedImageDlg::OnEnd),
    };
    // Once the window goes, OnImageArrived must find no handle to post to; pictures arriving later
    // just stay in m_arrivals. The message still goes on to the map.
    if (message == WM_DESTROY) {
        const std::lock_guard lock(m_arrivalLock);
        m_window = nullptr;
    }
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CSharedImageDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    if (const HWND owner = GetWindow(m_hWnd, GW_OWNER)) {
        for (const WPARAM kind : {ICON_BIG, ICON_SMALL}) {
            SendMessage(WM_SETICON, kind, plat::SendMessage(owner, WM_GETICON, kind, 0));
        }
    }
    // Measure comes first, since the header's height and the later sizing need its figures. The
    // one-pixel widths are provisional: OnSize gives the panels their real places.
    Measure();
    m_header.Create(m_hWnd, RECT{0, 0, 1, m_measures.headerHeight});
    m_area.Create(m_hWnd, RECT{0, m_measures.headerHeight, 1, m_measures.headerHeight + 1});
    GetDlgItem(kHidden).ShowWindow(SW_HIDE);
    SetDlgItemText(kPrevious, L"\u00ab");
    SetDlgItemText(kNext, L"\u00bb");
    LoadTexts();
    LoadImages();
    // This first Show gives the area its picture, whose size Layout and FitNaturalSize then read;
    // centring waits until the window has its size.
    Show(m_image);
    Layout();
    FitNaturalSize();
    Show(m_image);
    kit::CentreWindow(m_hWnd, GetWindow(m_hWnd, GW_OWNER));
    {
        // The handle is published only now, so pictures that arrived earlier were queued without a
        // post. TakeArrivals fetches them here; one that LoadImages already read is turned away by
        // Append through its history id.
        const std::lock_guard lock(m_arrivalLock);
        m_window = m_hWnd;
    }
    TakeArrivals();
    return 1;
}

void CSharedImageDlg::LoadTexts() {
    const conversation::SectionTexts texts(m_client, "shared_image");
    std::wstring title = texts.Text("title", L"Shared image");
    // A contact wins over the search text. Without a contact, the search text "harbour" adds "
    // (harbour)" to the title; with neither, the title stays plain.
    const std::wstring context = m_contact ? m_contact->GetDisplayName() : m_searchText;
    if (!context.empty()) {
        title += L" (" + context + L")";
    }
    SetWindowText(title);
    SetDlgItemText(kSave, texts.Text("save", L"Save as..."));
    SetDlgItemText(kDelete, texts.Text("delete", L"Delete"));
    m_saveFailure.message = texts.Text("save_failed", L"Failed to save the image");
    m_saveFailure.caption = texts.Text("save_failed_title", L"Error");
}

void CSharedImageDlg::LoadImages() {
    HistoryItemList items;
    if (const auto history = m_client ? m_client->GetHistoryManager() : nullptr) {
        // The same precedence as in Matches, so the list loaded here and the pictures arriving
        // later follow one choice.
        if (m_contact) {
            history->GetContactImages(m_contact, items);
        } else {
            history->SearchImages(m_searchText, 0, items);
        }
    }
    conversation::ImageBrowser::Images images;
    for (const auto& item : items) {
        if (auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item)) {
            images.push_back(std::move(image));
        }
    }
    m_browser.Reset(std::move(images));
}

// The buttons are as high as the hidden OK button and as wide as it or the wider of their texts.
void CSharedImageDlg::Measure() {
    int headerIcon = 0;
    if (const auto customization = m_client ? m_client->GetCustomization() : nullptr) {
        // The strip is loaded only for its height and deleted at once. A strip 32 high gives a
        // header of max(32, 40) + 4 = 44, one 48 high gives 52.
        if (const HBITMAP strip = customization->LoadBuddyLargeImage(CLR_NONE)) {
            headerIcon = strip->height;
            DeleteObject(strip);
        }
    }
    m_measures.headerHeight = std::max(headerIcon, kLeastIconHeight) + kHeaderPadding;

    const HWND ok = GetDlgItem(IDOK);
    RECT okClient{};
    plat::GetClientRect(ok, &okClient);
    const RECT okWindow = WindowRect(ok);
    m_measures.buttonHeight = okClient.bottom - okClient.top;
    int width = okWindow.right - okWindow.left;
    // A fresh DC carries the system font, so the dialog's font is selected for measuring and the
    // old one put back before the release. The texts must be the ones LoadTexts puts on the
    // buttons, or the width may not fit them.
    if (const HDC dc = GetDC(m_hWnd)) {
        const HFONT previous = SelectObject(dc, GetFont());
        const conversation::SectionTexts texts(m_client, "shared_image");
        width = std::max(
            {width, TextWidth(dc, texts.Text("save", L"Save as...")), TextWidth(dc, texts.Text("delete", L"Delete"))});
        SelectObject(dc, previous);
        ReleaseDC(m_hWnd, dc);
    }
    m_measures.buttonWidth = width;
    RECT least{0, 0, conversation::MinimumClientWidth(m_measures), 0};
    AdjustWindowRectEx(&least, GetStyle(), false, GetExStyle());
    m_measures.minimumWidth = least.right - least.left;
    m_measures.minimumHeight = m_measures.headerHeight + m_measures.buttonHeight + kLeastPictureHeight;
}

void CSharedImageDlg::Layout() {
    const SIZE client = conversation::ClientSizeFor(m_measures, m_area.GetPictureSize());
    RECT window{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&window, GetStyle(), false, GetExStyle());
    plat::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The natural size from the window's top left, kept within the work area of the monitor there.
void CSharedImageDlg::FitNaturalSize() {
    const SIZE client = conversation::ClientSizeFor(m_measures, m_area.GetPictureSize());
    RECT size{0, 0, client.cx, client.cy};
    // AdjustWindowRectEx moves left and top below zero, so the size is the difference of the
    // edges. A client 800 wide with 8-pixel borders becomes -8 to 808, that is 816, and from a
    // left edge of 100 the window reaches to 916.
    AdjustWindowRectEx(&size, GetStyle(), false, GetExStyle());
    const RECT now = WindowRect(m_hWnd);
    const RECT wanted{now.left, now.top, now.left + size.right - size.left, now.top + size.bottom - size.top};
    MONITORINFO monitor;
    HMONITOR at = MonitorFromPoint(POINT{now.left, now.top}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfo(at, &monitor)) {
        return;
    }
    const RECT fitted = conversation::FitIntoWorkArea(wanted, monitor.rcWork);
    plat::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes `image` the current picture. A null one clears m_image but leaves the header, the area and
// the counter as they were. The review is timed out before the header repaints, so that its state
// line reads the new state, and the counter is read after Locate has found the position.
void CSharedImageDlg::Show(const std::shared_ptr<CHistoryItemImage>& image) {
    m_image = image;
    if (!m_image) {
        return;
    }
    TimeOutReview(*m_image);
    m_header.SetImage(m_image);
    m_area.SetImage(m_client ? m_client->GetGallery().get() : nullptr, m_image);
    m_browser.Locate(*m_image);
    SetDlgItemText(kCounter, m_browser.Counter());
}

// A review that never came within the hour shows as timed out; the record alone learns it.
void CSharedImageDlg::TimeOutReview(CHistoryItemImage& image) const {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The times are unsigned, so their order is checked before subtracting: for a record stamped
    // one second ahead of the clock the difference would wrap to a huge number and pass for more
    // than an hour.
    if (image.GetReview().State() == kReviewWaiting && now.value > image.GetTime().value &&
        now.value - image.GetTime().value > kReviewWait) {
        image.SetReview(kReviewTimedOut, std::wstring());
    }
}

bool CSharedImageDlg::Matches(const CHistoryItemImage& image) const {
    if (m_contact) {
        return image.BelongsTo(m_contact);
    }
    if (m_searchText.empty()) {
        return true;
    }
    // The records compare against the text upper-cased, as the history's own search does.
    std::wstring upper = m_searchText;
    CharUpperW(upper);
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    return image.MatchesText(upper, list ? list->GetDisplayNameMap() : CHistoryItem::ContactNames{});
}

void CSharedImageDlg::OnImageArrived(const std::shared_ptr<CHistoryItemImage>& image) {
    // Null is dropped here, since TakeArrivals dereferences each queued picture.
    if (!image) {
        return;
    }
    // The handle is copied under the lock and the post made after its release, as TakeArrivals
    // takes the same lock. With no window yet, the picture waits for OnInitDialog.
    HWND window = nullptr;
    {
        const std::lock_guard lock(m_arrivalLock);
        m_arrivals.push_back(image);
        window = m_window;
    }
    if (window && m_uiThread) {
        m_uiThread->PostFor(window, [this] { TakeArrivals(); });
    }
}

// Every picture that arrived is added once, however many came before the UI thread took them.
void CSharedImageDlg::TakeArrivals() {
    std::vector<std::shared_ptr<CHistoryItemImage>> arrivals;
    {
        // Swapping empties the queue in one short lock, so pictures are compared and shown without
        // holding up the arriving threads. If several posts are pending, the first takes all the
        // pictures queued by then.
        const std::lock_guard lock(m_arrivalLock);
        arrivals.swap(m_arrivals);
    }
    bool added = false;
    for (const auto& image : arrivals) {
        // `added` is tested last; the other way round, || would skip Append for the rest once one
        // picture had been added.
        added = (Matches(*image) && m_browser.Append(image)) || added;
    }
    if (added) {
        // Append has reset the browser's position, so showing the same picture again finds its
        // place and updates the counter, as from "2 / 5" to "2 / 6".
        Show(m_image);
    }
}

void CSharedImageDlg::SetOffline(bool offline) {
    m_header.SetOffline(offline);
}

void CSharedImageDlg::OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact) {
    m_header.OnContactChanged(contact);
}

void CSharedImageDlg::OnImageChanged() {
    Show(m_image);
    Repaint();
}

void CSharedImageDlg::Repaint() {
    for (const HWND window : {m_header.GetHwnd(), m_area.GetHwnd(), m_hWnd}) {
        // A null handle must be skipped: InvalidateRect would take it to mean all windows.
        if (window) {
            InvalidateRect(window, nullptr, false);
        }
    }
}

LRESULT CSharedImageDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    RECT client{};
    GetClientRect(&client);
    const conversation::ViewerPlaces places = PlaceViewer(m_measures, SIZE{client.right, client.bottom});
    Place(m_header.GetHwnd(), places.header);
    Place(m_area.GetHwnd(), places.picture);
    Place(GetDlgItem(kNaturalSize), places.fit);
    Place(GetDlgItem(kPrevious), places.previous);
    Place(GetDlgItem(kNext), places.next);
    Place(GetDlgItem(kCounter), places.counter);
    Place(GetDlgItem(kSave), places.save);
    Place(GetDlgItem(kDelete), places.remove);
    return 0;
}

LRESULT CSharedImageDlg::OnSizing(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    kit::KeepMinimumSize(*reinterpret_cast<RECT*>(lParam), m_measures.minimumWidth, m_measures.minimumHeight,
                         static_cast<UINT>(wParam));
    return 1;
}

LRESULT CSharedImageDlg::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // Windows also sends this message before WM_INITDIALOG, when Measure has not run; while the
    // width is zero the default handling applies.
    if (m_measures.minimumWidth == 0) {
        handled = false;
        return 0;
    }
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {m_measures.minimumWidth, m_measures.minimumHeight};
    return 0;
}

LRESULT CSharedImageDlg::OnStep(WORD, WORD id, HWND, bool&) {
    if (m_image) {
        // At either end the browser returns null and the picture stays. Otherwise it has already
        // moved its position, so Locate inside Show leaves that alone.
        if (auto next = id == kNext ? m_browser.Next(*m_image) : m_browser.Previous(*m_image)) {
            Show(next);
        }
    }
    Repaint();
    return 0;
}

LRESULT CSharedImageDlg::OnNaturalSize(WORD, WORD, HWND, bool&) {
    FitNaturalSize();
    return 0;
}

LRESULT CSharedImageDlg::OnSave(WORD, WORD, HWND, bool&) {
    if (m_image) {
        const auto& sender = m_header.GetSender();
        conversation::SaveImageAs(m_hWnd, m_client ? m_client->GetGallery().get() : nullptr, *m_image,
                                  sender ? sender->GetName() : std::wstring(), m_saveFailure);
    }
    return 0;
}

LRESULT CSharedImageDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    // The result tells only how the dialog ended; m_image still holds the picture afterwards, for
    // GetCurrentImage.
    EndDialog(id == kDelete ? kResultDelete : id == IDOK ? kResultOk : kResultCancel);
    return 0;
}
