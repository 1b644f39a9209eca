/*
 * Carries log lines from any thread into a list view on the UI thread. Write puts a line into the
 * queue under m_lock and posts WM_APP; the subclassed list receives it, and ShowPending takes the
 * whole queue and turns it into rows. The right-click menu is owned by the list, so its commands
 * come back through the same message map. Column widths are left to m_fitter, which is called
 * around the inserts, on position changes, or at the first paint after lines came in while the
 * list was hidden.
 */
#include "foundation/logwindow/CLogDevWindow.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace {

constexpr int kIconSize = 16;
// Longer rows are cut to this length when they are copied.
constexpr int kMaxCopiedCharacters = 2047;

int RowCount(plat::HWND list) {
    return static_cast<int>(plat::SendMessage(list, plat::LVM_GETITEMCOUNT, 0, 0));
}

// The images by level: information, warning, error, the Windows logo, then the program's icon or the logo again.
plat::HIMAGELIST MakeLevelImages(plat::HICON programIcon) {
    // On a 32-bit screen the images carry their own alpha channel; at lower depths a mask marks
    // the transparent parts.
    const plat::UINT colour =
        plat::GetDeviceCaps(nullptr, plat::BITSPIXEL) >= 32 ? plat::ILC_COLOR32 : plat::ILC_COLOR24 | plat::ILC_MASK;
    plat::HIMAGELIST images = plat::ImageList_Create(kIconSize, kIconSize, colour, 5, 5);
    // The order fixes the image index, which ShowPending takes straight from a line's level: 0 is
    // information, 4 the last entry. The id 0 stands for the program's icon.
    for (int id : {plat::IDI_INFORMATION, plat::IDI_WARNING, plat::IDI_ERROR, plat::IDI_WINLOGO, 0}) {
        // The caller's icon is copied so that DestroyIcon below leaves the caller's handle valid.
        // The image list keeps its own copy of the picture, so the icon can go once it is added.
        plat::HICON icon = id || !programIcon ? plat::LoadIconImage(id ? id : plat::IDI_WINLOGO, kIconSize, kIconSize)
                                              : plat::CopyIcon(programIcon);
        plat::ImageList_AddIcon(images, icon);
        plat::DestroyIcon(icon);
    }
    return images;
}

// Strips every trailing line feed and carriage return, so "one\r\n" becomes "one"; breaks inside
// the text stay.
std::wstring WithoutLineEnd(std::wstring text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

CLogDevWindow::CLogDevWindow(plat::HWND parent, plat::HICON programIcon) {
    plat::InitCommonControls();
    // The list starts with no size; the owner of the parent window moves it into place through
    // ListWindow.
    m_list = plat::CreateWindowEx(0, plat::WC_LISTVIEW, L"",
                                  plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::LVS_REPORT |
                                      plat::LVS_SHOWSELALWAYS | plat::LVS_NOCOLUMNHEADER,
                                  0, 0, 0, 0, parent, 0, nullptr);
    plat::SendMessage(m_list, plat::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                      plat::LVS_EX_DOUBLEBUFFER | plat::LVS_EX_FULLROWSELECT);
    // A report list needs a column to show its rows in, even with the header hidden by
    // LVS_NOCOLUMNHEADER.
    plat::LVCOLUMN column;
    plat::SendMessage(m_list, plat::LVM_INSERTCOLUMNW, 0, reinterpret_cast<plat::LPARAM>(&column));
    m_images = MakeLevelImages(programIcon);
    plat::SendMessage(m_list, plat::LVM_SETIMAGELIST, plat::LVSIL_SMALL, reinterpret_cast<plat::LPARAM>(m_images));
    m_menu = plat::CreatePopupMenu();
    plat::AppendMenu(m_menu, plat::MF_STRING, kCopyCommand, L"Copy");
    plat::AppendMenu(m_menu, plat::MF_STRING, kClearCommand, L"Clear log");
    plat::AppendMenu(m_menu, plat::MF_STRING, kAutoscrollCommand, L"Autoscroll");
    // Subclassing comes last, so the handlers see messages only once the images and the menu
    // exist.
    SubclassWindow(m_list);
}

CLogDevWindow::~CLogDevWindow() {
    // A list that is still subclassed gives up the images first; otherwise it would go on drawing
    // from an image list destroyed below.
    if (UnsubclassWindow()) {
        plat::SendMessage(m_list, plat::LVM_SETIMAGELIST, plat::LVSIL_SMALL, 0);
    }
    plat::DestroyMenu(m_menu);
    plat::ImageList_Destroy(m_images);
}

void CLogDevWindow::Write(int level, const std::wstring& line) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The list would remove anything beyond its last 1000 rows at once, so lines beyond that are dropped here,
        // oldest first: a UI thread that does not come round cannot make the queue grow without bound.
        if (m_pending.size() >= kMaxRows) {
            m_pending.pop_front();
        }
        m_pending.push_back({level, line});
    }
    // The post follows the queuing, so the message is sure to find the line or to come after a
    // pass that showed it. It is made outside the lock, and once the list is gone lines just stay
    // in the bounded queue.
    if (plat::IsWindow(m_list)) {
        plat::PostMessage(m_list, plat::WM_APP, 0, 0);
    }
}

// Takes the lock because Write may be changing the queue on another thread.
std::size_t CLogDevWindow::PendingCount() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_pending.size();
}

bool CLogDevWindow::ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                                         plat::LRESULT& result, plat::DWORD mapId) {
    using Map = plat::MessageMap<CLogDevWindow>;
    // Built at the first message and shared by all instances: it holds only member pointers, and
    // the instance comes in through Process.
    static const Map map = {
        Map::OnMessage(plat::WM_APP, &CLogDevWindow::OnShowPending),
        Map::OnMessage(plat::WM_RBUTTONUP, &CLogDevWindow::OnRightButtonUp),
        Map::OnCommand(kCopyCommand, &CLogDevWindow::OnCopy),
        Map::OnCommand(kClearCommand, &CLogDevWindow::OnClear),
        Map::OnCommand(kAutoscrollCommand, &CLogDevWindow::OnAutoscroll),
        Map::OnMessage(plat::WM_PAINT, &CLogDevWindow::OnPaint),
        Map::OnMessage(plat::WM_WINDOWPOSCHANGED, &CLogDevWindow::OnWindowPosChanged),
        Map::OnMessage(plat::WM_NOTIFY, &CLogDevWindow::OnNotify),
        Map::OnMessage(plat::WM_DESTROY, &CLogDevWindow::OnDestroy),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

plat::LRESULT CLogDevWindow::OnShowPending(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) {
    ShowPending();
    return 0;
}

plat::LRESULT CLogDevWindow::OnRightButtonUp(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&) {
    OpenMenu(lParam);
    return 0;
}

plat::LRESULT CLogDevWindow::OnCopy(plat::WORD, plat::WORD, plat::HWND, bool&) {
    CopySelection();
    return 0;
}

// Removes the rows shown; lines still in the queue appear with the next WM_APP.
plat::LRESULT CLogDevWindow::OnClear(plat::WORD, plat::WORD, plat::HWND, bool&) {
    plat::SendMessage(m_list, plat::LVM_DELETEALLITEMS, 0, 0);
    return 0;
}

plat::LRESULT CLogDevWindow::OnAutoscroll(plat::WORD, plat::WORD, plat::HWND, bool&) {
    // Only the flag changes here; OpenMenu sets the check mark from it when the menu next opens.
    m_autoscroll = !m_autoscroll;
    return 0;
}

// The list paints itself; a column left for the first paint is fitted before.
plat::LRESULT CLogDevWindow::OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled) {
    // The flag is cleared before the fit, so one fit serves all the lines that came while the list
    // was hidden.
    if (std::exchange(m_fitPending, false)) {
        FitListColumn(m_fitter, m_list, false, 0, 0, -1, kRowHeight);
    }
    handled = false;
    return 0;
}

plat::LRESULT CLogDevWindow::OnWindowPosChanged(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled) {
    return m_fitter.OnWindowPosChanged(m_list, *reinterpret_cast<const plat::WINDOWPOS*>(lParam), kRowHeight, handled);
}

plat::LRESULT CLogDevWindow::OnNotify(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled) {
    return m_fitter.OnHeaderNotify(m_list, *reinterpret_cast<const plat::NMHDR*>(lParam), handled);
}

plat::LRESULT CLogDevWindow::OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled) {
    plat::DestroyMenu(m_menu);
    // The destructor destroys m_menu too, so the handle is cleared to keep it from being destroyed
    // twice.
    m_menu = nullptr;
    // Left unhandled so that the list's own procedure can clean up as well.
    handled = false;
    return 0;
}

void CLogDevWindow::ShowPending() {
    std::deque<PendingLine> lines;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Swapping with an empty queue keeps the lock short: writers do not wait while the rows
        // are inserted.
        lines.swap(m_pending);
    }
    // Each Write posts its own message, so later ones often find that an earlier pass has already
    // shown their lines.
    if (lines.empty()) {
        return;
    }
    // Drawing stays off for the whole batch, and the invalidation at the end paints the result
    // once.
    plat::SendMessage(m_list, plat::WM_SETREDRAW, false, 0);
    // Fitting asks the list where its rows stand, which takes the measure of its font: a log window that stays
    // hidden all day need not pay for that, so it fits its column when it is first painted.
    m_fitPending = !plat::IsWindowVisible(m_list);
    if (!m_fitPending) {
        // With 990 rows shown and 25 lines queued, the sum of 1015 is capped at 1000, the count
        // the list will end with. The column is thus narrowed for a vertical scroll bar before the
        // rows that call for it arrive.
        const auto expected = std::min(static_cast<std::size_t>(RowCount(m_list)) + lines.size(), kMaxRows);
        FitListColumn(m_fitter, m_list, true, 0, 0, static_cast<int>(expected), kRowHeight);
    }
    for (const auto& line : lines) {
        // The oldest row, at index 0, makes way first, so the count never passes kMaxRows and the
        // new row's index below is at most 999.
        if (static_cast<std::size_t>(RowCount(m_list)) >= kMaxRows) {
            plat::SendMessage(m_list, plat::LVM_DELETEITEM, 0, 0);
        }
        std::wstring text = WithoutLineEnd(line.text);
        plat::LVITEM item;
        item.mask = plat::LVIF_TEXT | plat::LVIF_IMAGE;
        item.iItem = RowCount(m_list);
        // pszText takes a writable pointer, hence the local copy, which lives until the insert has
        // returned.
        item.pszText = text.data();
        item.iImage = line.level;
        const auto row = plat::SendMessage(m_list, plat::LVM_INSERTITEMW, 0, reinterpret_cast<plat::LPARAM>(&item));
        if (m_autoscroll) {
            // The false refuses a partly visible row: the list scrolls until the new one shows in
            // full.
            plat::SendMessage(m_list, plat::LVM_ENSUREVISIBLE, static_cast<plat::WPARAM>(row), false);
        }
    }
    if (!m_fitPending) {
        // The fit before the inserts could only narrow the column; this one sets the exact width
        // from the real row count.
        FitListColumn(m_fitter, m_list, false, 0, 0, -1, kRowHeight);
    }
    plat::SendMessage(m_list, plat::WM_SETREDRAW, true, 0);
    plat::InvalidateRect(m_list, nullptr, true);
}

void CLogDevWindow::OpenMenu(plat::LPARAM clientPoint) {
    // Item states are refreshed at each opening, as rows and the autoscroll flag change in
    // between.
    plat::EnableMenuItem(m_menu, kClearCommand,
                         plat::MF_BYCOMMAND | (RowCount(m_list) > 0 ? plat::MF_ENABLED : plat::MF_GRAYED));
    plat::CheckMenuItem(m_menu, kAutoscrollCommand,
                        plat::MF_BYCOMMAND | (m_autoscroll ? plat::MF_CHECKED : plat::MF_UNCHECKED));
    // The click comes in client coordinates, while TrackPopupMenu wants screen coordinates.
    plat::POINT point{plat::GET_X_LPARAM(clientPoint), plat::GET_Y_LPARAM(clientPoint)};
    plat::ClientToScreen(m_list, &point);
    plat::TrackPopupMenu(m_menu, plat::TPM_RIGHTBUTTON, point.x, point.y, 0, m_list, nullptr);
}

void CLogDevWindow::CopySelection() const {
    std::wstring text;
    // The search starts at -1, before the first row, and each call looks behind the row it is
    // given, so selected rows come in list order until -1 ends the loop.
    for (auto row =
             plat::SendMessage(m_list, plat::LVM_GETNEXTITEM, static_cast<plat::WPARAM>(-1), plat::LVNI_SELECTED);
         row >= 0;
         row = plat::SendMessage(m_list, plat::LVM_GETNEXTITEM, static_cast<plat::WPARAM>(row), plat::LVNI_SELECTED)) {
        wchar_t buffer[kMaxCopiedCharacters + 1] = {};
        plat::LVITEM item;
        item.pszText = buffer;
        // The size counts the terminator: 2047 characters and a null fill the 2048 places.
        item.cchTextMax = kMaxCopiedCharacters + 1;
        plat::SendMessage(m_list, plat::LVM_GETITEMTEXTW, static_cast<plat::WPARAM>(row),
                          reinterpret_cast<plat::LPARAM>(&item));
        text += buffer;
        text += L"\r\n";
    }
    // Without a selection the clipboard keeps what it holds.
    if (!text.empty()) {
        plat::PutClipboardText(m_list, text);
    }
}
