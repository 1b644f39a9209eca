/*
 * Runs the window side of the contacts tab: creation from a dialog template, layout, painting, the
 * busy cursor, texts and activation. Windows messages enter through one map and go to handlers
 * that mostly delegate row work to the drawing object and the list wrapper. The shown channel is
 * the main shared state: it decides on the header, the back button and the empty notice. Row
 * changes are requested by posting UM_REBUILD, so they happen after the caller has returned.
 * Create has to run before the methods that reach for the child controls, and a changed row height
 * needs a new layout.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/RequiredServices.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/TabListParts.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/links/LinkText.h"

using namespace plat;

namespace {

constexpr WORD kBackImage = 287;
constexpr WORD kBackImageHighDpi = 388;
constexpr UINT_PTR kBusyTimer = 1;
// OnTimer looks at the busy flag at this interval, so the wait cursor can outlast the work by
// about a tenth of a second.
constexpr UINT kBusyMs = 100;
constexpr int kStripLimit = 100;
constexpr int kContactsImage = 1;

// Without a client or a customization the normal image is chosen, so the constructor can call this
// before anything else is known.
WORD BackImage(CClient* client) {
    const auto customization = client ? client->GetCustomization() : nullptr;
    return customization && customization->IsHighDpi() ? kBackImageHighDpi : kBackImage;
}

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child, HWND parent) {
    RECT rect{};
    plat::GetWindowRect(child, &rect);
    POINT corners[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    for (POINT& corner : corners) {
        plat::ScreenToClient(parent, &corner);
    }
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Takes edges and passes on a size: {10, 20, 110, 60} becomes a window of 100 by 40 at 10, 20.
// Stacking order and activation stay as they are, so a layout never pulls the focus to a child.
void Place(HWND window, const RECT& rect) {
    plat::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The contacts tab is the general constructor fed with one fixed kind. Its wide strings are the
// fallbacks that Text() returns when the language has no entry, and the closing false is what
// OnSearchKey hands to the host.
CContactsTabDlg::CContactsTabDlg(const Services& services, ITabsCB& host)
    : CContactsTabDlg(services, host,
                      {1232, kList, "contacts", L"Contacts", kContactsImage, L"Contacts list", "empty_list_mesh",
                       L"Empty contact list", L"Contact not found", false}) {}

// The comma operator runs the completeness check before the services are taken over. Members are
// initialised in the order of their declaration, so m_services must stay declared ahead of the
// references made from the checked pointers.
CContactsTabDlg::CContactsTabDlg(const Services& services, ITabsCB& host, const Kind& kind)
    : CContactsTabDlgBase(host),
      m_services((foundation::RequireServices(services.contacts.IsComplete() && services.drawing && services.icons &&
                                                  services.talkButton.press && services.talkButton.release &&
                                                  services.talkButton.setTalkAllowed && services.requestRoleRecord,
                                              "CContactsTabDlg"),
                  services.contacts)),
      m_client(*services.contacts.client),
      m_drawing(*services.drawing),
      m_icons(*services.icons),
      m_talkButton(services.talkButton),
      m_requestRoleRecord(services.requestRoleRecord),
      m_kind(kind),
      m_template(kit::LoadMessageFontTemplate(kind.templateId)),
      m_list(services.contacts.client, kind.section),
      m_back(BackImage(services.contacts.client)),
      m_headerBuffer(true) {}

CContactsTabDlg::~CContactsTabDlg() {
    // The window may already have gone with its parent, hence the IsWindow test. Destroying it
    // here delivers WM_DESTROY while the members that OnDestroy clears still exist.
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        plat::DestroyWindow(m_hWnd);
    }
}

// Returns null when the template could not be loaded, as well as when the creation itself gives no
// window.
HWND CContactsTabDlg::Create(HWND parent) {
    return m_template ? CreateIndirect(*m_template, parent) : nullptr;
}

bool CContactsTabDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                           DWORD mapId) {
    using Map = MessageMap<CContactsTabDlg>;
    // One table serves every instance: it is built on the first message, and the object is passed
    // in with each call. A handler that does not want its message sets handled to false.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CContactsTabDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CContactsTabDlg::OnDestroy),
        Map::OnMessage(WM_SIZE, &CContactsTabDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CContactsTabDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CContactsTabDlg::OnEraseBackground),
        Map::OnMessage(WM_SETCURSOR, &CContactsTabDlg::OnSetCursor),
        Map::OnMessage(WM_TIMER, &CContactsTabDlg::OnTimer),
        Map::OnMessage(WM_CTLCOLORDLG, &CContactsTabDlg::OnCtlColorDlg),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CContactsTabDlg::OnCtlColorStatic),
        Map::OnMessage(WM_SYSCOLORCHANGE, &CContactsTabDlg::OnSysColorChange),
        Map::OnMessage(WM_MEASUREITEM, &CContactsTabDlg::OnMeasureItem),
        Map::OnMessage(WM_DRAWITEM, &CContactsTabDlg::OnDrawItem),
        Map::OnMessage(WM_NOTIFY, &CContactsTabDlg::OnNotify),
        Map::OnMessage(WM_COMMAND, &CContactsTabDlg::OnCommand),
        Map::OnMessage(WM_LBUTTONDOWN, &CContactsTabDlg::OnLeftDown),
        Map::OnMessage(UM_REBUILD, &CContactsTabDlg::OnRebuild),
        Map::OnMessage(UM_UPDATE_TALK, &CContactsTabDlg::OnUpdateTalk),
        Map::OnMessage(UM_SELECT, &CContactsTabDlg::OnSelect),
        Map::OnMessage(UM_SEARCH_KEY, &CContactsTabDlg::OnSearchKey),
        Map::OnMessage(UM_REPAINT, &CContactsTabDlg::OnRepaint),
        Map::OnMessage(UM_ITEM_CHANGED, &CContactsTabDlg::OnItemChangedMessage),
        Map::OnMessage(UM_REOPEN_CHANNEL, &CContactsTabDlg::OnReopenChannel),
        Map::OnMessage(WM_APP, &CContactsTabDlg::OnFocusList),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// The order matters. The polyphony flag is read before the strip is set up, the compact flag
// before SetUpList asks for the row height, and the back button gets its image before Layout asks
// for its frame size. UpdateTexts comes last because it writes to controls prepared above and may
// lay out again for the strip's text.
LRESULT CContactsTabDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    const auto settings = m_client.GetSettings();
    m_polyphony = settings && settings->GetEnablePolyphony();
    m_compact = GetHost().IsCompactStyle();
    SetUpMixingStrip();
    // A static in the template, so that the template reads before the kit's classes are registered.
    const HWND notice = plat::GetDlgItem(m_hWnd, kNotice);
    // The LSM_ messages below belong to the link control, so the static has to be turned into one
    // first.
    MakeLinkStatic(notice);
    plat::SendMessage(notice, LSM_SETHALIGN, 0, kit::kAlignCentre);
    plat::SendMessage(notice, LSM_SETVALIGN, 0, kit::kAlignMiddle);
    SetUpList();
    m_back.SubclassWindow(plat::GetDlgItem(m_hWnd, kBack));
    m_back.SetupImage();
    m_back.SetTooltip(L"Back to contacts");
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    m_initialSize = {client.right, client.bottom};
    UpdateTalk();
    Layout();
    m_hover = {};
    m_logoTips.Create(m_hWnd);
    UpdateTexts();
    // By the dialog convention, 0 from WM_INITDIALOG tells the system not to set the default
    // focus.
    return 0;
}

// The list is the tab's owner-data list: one wide column, double-buffered, its rows measured by the tab.
void CContactsTabDlg::SetUpList() {
    // The list gets the flag's address, so it sees the same value that SetBusy changes, without
    // being told again.
    m_list.SetBusyFlag(&m_busy);
    // Locking weak_from_this gives an empty pointer when no shared_ptr owns the tab, where
    // shared_from_this would throw. The tab therefore has to be owned that way before its window
    // is created if the list is to receive an owner.
    contactsui::SetUpTabList(m_list, plat::GetDlgItem(m_hWnd, m_kind.listId), m_hWnd, *this, weak_from_this().lock(),
                             GetRowHeight());
}

// The strip shows whether incoming messages are mixed; it exists only where several may play at once.
void CContactsTabDlg::SetUpMixingStrip() {
    const HWND strip = plat::GetDlgItem(m_hWnd, kMixing);
    // From here on m_polyphony means that the strip is usable. If the control cannot be made, the
    // flag is cleared too, and Layout and OnMixingModeChanged then leave the strip alone.
    if (!m_polyphony || !MakeLinkStatic(strip)) {
        m_polyphony = false;
        plat::ShowWindow(strip, SW_HIDE);
        return;
    }
    plat::SendMessage(strip, LSM_SETHALIGN, 0, kit::kAlignCentre);
    plat::SendMessage(strip, LSM_SETMARGINS, 4, 3);
    plat::SendMessage(strip, LSM_SETBORDER, 1, 0);
}

LRESULT CContactsTabDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    plat::KillTimer(m_hWnd, kBusyTimer);
    m_shownChannel.reset();
    // A role request may still end after the window has gone. Its callback holds this object
    // weakly, so dropping it here makes the late answer do nothing.
    m_roleWait.reset();
    m_roleRecord.reset();
    m_headerBuffer.Destroy();
    // The message is left unhandled so that it also reaches whatever processing follows the map.
    handled = false;
    return 0;
}

LRESULT CContactsTabDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    Layout();
    // The tips are placed from row rectangles, so they are updated after the list has its new
    // size.
    UpdateLogoTips();
    return 0;
}

// The area less a pixel left, right and below; the header of a shown channel on top with the back button at its
// right end; the mixing strip at the bottom; the list and the notice in what remains.
void CContactsTabDlg::Layout() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // The free pixel on three sides is where PaintFrame draws its lines. A client of 300 by 400
    // gives an area from 1, 0 to 299, 399.
    const RECT area{client.left + 1, client.top, client.right - 1, client.bottom - 1};
    const int width = area.right - area.left;
    int top = area.top;
    const bool header = m_shownChannel && !m_client.IsGatewayMode();
    // Without a header the rectangle stays empty, and OnHeaderClick then finds no point inside it.
    m_header = {};
    if (header) {
        const int rowHeight = GetRowHeight();
        m_header = {area.left, area.top, area.right, area.top + rowHeight};
        // The margin is 4 dialog units, turned into pixels by MapDialogRect, so it follows the
        // dialog's font. It sits in the right field because horizontal and vertical units scale
        // differently.
        RECT margin{0, 0, 4, 0};
        plat::MapDialogRect(m_hWnd, &margin);
        const SIZE button = m_back.GetFrameSize();
        // The button is centred in the row: with a row of 48 pixels and a button of 20, it runs
        // from 14 to 34 below the header's top.
        Place(plat::GetDlgItem(m_hWnd, kBack),
              {m_header.right - margin.right - button.cx, m_header.top + (rowHeight - button.cy) / 2,
               m_header.right - margin.right, m_header.top + (rowHeight + button.cy) / 2});
        top = m_header.bottom;
        GrowBuffers();
    }
    plat::ShowWindow(plat::GetDlgItem(m_hWnd, kBack), m_shownChannel ? SW_SHOW : SW_HIDE);
    int bottom = area.bottom;
    if (m_polyphony) {
        const HWND strip = plat::GetDlgItem(m_hWnd, kMixing);
        // The height depends on how the text wraps, so it is asked anew for the current width.
        // With an answer of 20 the strip covers bottom - 23 to bottom - 3 and the list ends at
        // bottom - 26, which leaves 3 pixels above and below the strip.
        m_mixingHeight = static_cast<int>(plat::SendMessage(strip, LSM_CALCHEIGHT, width - 16, kStripLimit));
        Place(strip, {area.left + 4, area.bottom - 3 - m_mixingHeight, area.right - 4, area.bottom - 3});
        bottom = area.bottom - m_mixingHeight - 6;
    }
    // In a very low window the strip would reach above the header's lower edge. The maximum then
    // gives the list a height of zero instead of a negative one.
    const RECT rest{area.left, top, area.right, std::max(top, bottom)};
    Place(List(), rest);
    Place(plat::GetDlgItem(m_hWnd, kNotice), rest);
    // The columns are fitted after the list has been placed, from the same rectangle.
    m_list.FitColumns(true, rest.right - rest.left, rest.bottom - rest.top, GetItemCount());
    plat::InvalidateRect(m_hWnd, nullptr, false);
}

// The header's buffer only grows, so that resizing never reallocates it at every step.
void CContactsTabDlg::GrowBuffers() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // A minimised window has an empty client area; the lower bound of 1 still asks for a valid
    // bitmap size.
    m_headerBuffer.GrowTo(std::max<LONG>(client.right, 1), std::max(GetRowHeight(), 1));
}

LRESULT CContactsTabDlg::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(m_hWnd, &ps);
    // Without a device context there is nothing to end, so EndPaint is skipped.
    if (!dc) {
        return 0;
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // The ground goes first, since the frame and the header are painted over it.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    PaintFrame(dc);
    if (m_shownChannel && !m_client.IsGatewayMode()) {
        PaintHeader(dc);
    }
    EndPaint(m_hWnd, &ps);
    return 0;
}

// No visual styles here: a black line left of, below and right of the area.
void CContactsTabDlg::PaintFrame(HDC dc) {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    contactsui::PaintListFrame(dc, client);
}

// The shown channel's row, drawn not live into the buffer, the back button's end in the dialog's ground.
void CContactsTabDlg::PaintHeader(HDC dc) {
    // The row height may have changed since the last layout, so the buffer is brought to size
    // again before its DC is used.
    GrowBuffers();
    const int width = m_header.right - m_header.left;
    const int height = m_header.bottom - m_header.top;
    const HDC buffer = m_headerBuffer.GetDC();
    const RECT row{0, 0, width, height};
    FillRect(buffer, &row, GetSysColorBrush(COLOR_BTNFACE));
    m_drawing.DrawItem(m_shownChannel, m_shownChannel, buffer, row, false, false, false, false, false, List());
    const RECT button = RectInParent(plat::GetDlgItem(m_hWnd, kBack), m_hWnd);
    // The button's position is moved into the buffer's coordinates, with a gap of 4 pixels. With
    // the header at 1 and the button at 251, the fill starts at 246 and wipes whatever part of the
    // row was drawn beneath the button.
    const RECT around{button.left - m_header.left - 4, 0, width, height};
    FillRect(buffer, &around, GetSysColorBrush(COLOR_BTNFACE));
    // The finished header reaches the screen in one copy, so the steps before it are not seen as
    // flicker.
    BitBlt(dc, m_header.left, m_header.top, width, height, buffer, 0, 0, SRCCOPY);
}

// Child windows offer WM_SETCURSOR to their parent first by default. Returning 1 ends the matter
// there, so the wait cursor also holds over the children; when not busy, the usual cursor handling
// goes on.
LRESULT CContactsTabDlg::OnSetCursor(UINT, WPARAM, LPARAM, bool& handled) {
    if (!m_busy) {
        handled = false;
        return 0;
    }
    SetCursor(LoadCursor(IDC_WAIT));
    return 1;
}

LRESULT CContactsTabDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kBusyTimer) {
        handled = false;
        return 0;
    }
    // SetBusy(false) leaves the timer running, and this tick does the cleaning up. Setting the
    // arrow here changes the cursor even if the mouse does not move.
    if (!m_busy) {
        plat::KillTimer(m_hWnd, kBusyTimer);
        SetCursor(LoadCursor(IDC_ARROW));
    }
    return 0;
}

// Going busy takes effect at once, while the end merely clears the flag and waits for OnTimer.
// Starting the timer again under the same id replaces the running one, so repeated calls do not
// pile up timers.
void CContactsTabDlg::SetBusy(bool busy) {
    m_busy = busy;
    if (busy) {
        plat::SetTimer(m_hWnd, kBusyTimer, kBusyMs, nullptr);
        SetCursor(LoadCursor(IDC_WAIT));
    }
}

LRESULT CContactsTabDlg::OnCtlColorDlg(UINT, WPARAM, LPARAM, bool&) {
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CContactsTabDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    const auto control = reinterpret_cast<HWND>(lParam);
    // The notice takes the colour of a list's ground and the strip that of a tooltip; -1 stands
    // for other statics, which keep their default colours.
    const int colour = control == plat::GetDlgItem(m_hWnd, kNotice)   ? COLOR_WINDOW
                       : control == plat::GetDlgItem(m_hWnd, kMixing) ? COLOR_INFOBK
                                                                      : -1;
    if (colour < 0) {
        handled = false;
        return 0;
    }
    // The text's background and the returned brush must have the same colour, or the letters would
    // stand in boxes of another shade. System brushes belong to the system and are not deleted.
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
}

LRESULT CContactsTabDlg::OnSysColorChange(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    // Windows sends this message to top-level windows, and common controls learn of new colours
    // only if their parent passes it on.
    plat::SendMessage(List(), message, wParam, lParam);
    return 0;
}

LRESULT CContactsTabDlg::OnMeasureItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    handled = contactsui::MeasureTabRow(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), GetRowHeight());
    return handled ? 1 : 0;
}

LRESULT CContactsTabDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The back button is owner-drawn too and shares this message, so it is offered the item before
    // the list's id is tested.
    if (m_back.DrawButton(item)) {
        return 1;
    }
    if (item.CtlID != static_cast<UINT>(m_kind.listId)) {
        handled = false;
        return 0;
    }
    // The item's focus state alone is not enough: the focus mark is drawn while the list really
    // has the keyboard focus.
    const bool focused = (item.itemState & ODS_FOCUS) && GetFocus() == List();
    DrawRow(ItemAt(static_cast<int>(item.itemID)), item.hDC, item.rcItem, (item.itemState & ODS_SELECTED) != 0, focused,
            false, true, false, List());
    return 1;
}

LRESULT CContactsTabDlg::OnSearchKey(UINT, WPARAM wParam, LPARAM, bool&) {
    // OnRowClick posts this code after a click on a search result; other codes are ignored.
    if (wParam == kSearchKeyCode) {
        GetHost().OnSearchKey(m_kind.hitClosesSearch);
    }
    return 0;
}

LRESULT CContactsTabDlg::OnRepaint(UINT, WPARAM wParam, LPARAM, bool&) {
    if (wParam != 1 || !plat::IsWindowVisible(m_hWnd)) {
        return 0;
    }
    contactsui::RepaintTabAndChildren(m_hWnd);
    plat::InvalidateRect(List(), nullptr, true);
    return 0;
}

LRESULT CContactsTabDlg::OnFocusList(UINT, WPARAM, LPARAM, bool&) {
    contactsui::FocusListIfForeground(m_hWnd, List());
    return 0;
}

bool CContactsTabDlg::Post(UINT message, WPARAM wParam, LPARAM lParam, DWORD budget) {
    return PostMessageRetry(m_hWnd, message, wParam, lParam, budget);
}

// A missing language, a missing section and an empty text all lead to the fallback, so an empty
// translation counts as none.
std::wstring CContactsTabDlg::Text(std::string_view key, const wchar_t* fallback) const {
    const auto language = m_client.GetLanguage();
    const auto section = language ? language->GetSection(m_kind.section) : nullptr;
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? std::wstring(fallback) : text;
}

void CContactsTabDlg::FocusDefaultControl() {
    if (plat::IsWindowVisible(m_hWnd)) {
        // The focus is set by OnFocusList when the posted message arrives, after the current
        // message has been dealt with.
        plat::PostMessage(m_hWnd, WM_APP, 0, 0);
    }
}

bool CContactsTabDlg::PreTranslateMessage(MSG& message) {
    return contactsui::TranslateTabMessage(m_hWnd, List(), message);
}

// When showing, the choice between list and notice is made before the dialog itself appears, so
// the wrong one does not flash up. In gateway mode neither is touched here.
void CContactsTabDlg::Show(bool show) {
    if (show) {
        if (!m_client.IsGatewayMode()) {
            plat::ShowWindow(List(), SW_SHOW);
        }
        UpdateEmptyNotice();
    }
    plat::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CContactsTabDlg::Refresh() {
    Post(UM_REBUILD, 0, 0);
    // The header is painted by the dialog and not by the list, so rebuilding the rows would leave
    // it stale.
    if (m_shownChannel) {
        plat::InvalidateRect(m_hWnd, nullptr, false);
    }
}

void CContactsTabDlg::UpdateTexts() {
    plat::SetWindowText(plat::GetDlgItem(m_hWnd, kBack), Text("rol_return", L"Back"));
    OnMixingModeChanged();
    Refresh();
}

void CContactsTabDlg::OnMixingModeChanged() {
    if (!m_polyphony) {
        return;
    }
    plat::SetWindowText(plat::GetDlgItem(m_hWnd, kMixing),
                        m_client.GetMixingMode()
                            ? Text("chorus_on", L"Listening to the mixture of all incoming messages")
                            : Text("chorus_off", L"Listening to incoming messages consequently"));
    // The two texts may wrap to different heights, which moves the strip and the lower edge of the
    // list.
    Layout();
}

int CContactsTabDlg::GetTitle(std::wstring& title) {
    title = GetTitleText();
    return m_kind.titleImage;
}

std::wstring CContactsTabDlg::GetTitleText() {
    return Text("tabtitle", m_kind.title);
}

void CContactsTabDlg::UpdateEmptyNotice() {
    if (m_client.IsGatewayMode()) {
        return;
    }
    // The list stays in view if it has rows, is not available yet, is being signed out, or shows a
    // channel without a search. With no rows, an available list and a search on, the notice
    // appears with the text for nothing found, even inside a channel.
    const bool searching = IsSearching();
    const bool list =
        GetItemCount() > 0 || !m_listAvailable || GetHost().IsSigningOut() || (!searching && m_shownChannel);
    if (!list) {
        plat::SetWindowText(plat::GetDlgItem(m_hWnd, kNotice), searching ? Text("empty_list_search", m_kind.notFound)
                                                                         : Text(m_kind.emptyKey, m_kind.empty));
    }
    plat::ShowWindow(List(), list ? SW_SHOW : SW_HIDE);
    plat::ShowWindow(plat::GetDlgItem(m_hWnd, kNotice), list ? SW_HIDE : SW_SHOW);
}

// A search is on when a text is entered and the host's second snapshot is missing or holds something.
bool CContactsTabDlg::IsSearching() {
    // The text is tested before the lock is taken; the lock then covers the whole use of the
    // host's snapshot reference.
    if (GetHost().GetSearchText().empty()) {
        return false;
    }
    const std::lock_guard guard(m_lock);
    const auto& companion = GetHost().GetCompanionRef();
    return !companion || companion->GetCount() != 0;
}

void CContactsTabDlg::SetCompactStyle(bool compact) {
    if (compact == m_compact) {
        return;
    }
    // GetRowHeight reads this flag, so it must change before the calls below. The scroll then goes
    // up by the whole list in new rows: 50 rows of 20 pixels give -1000.
    m_compact = compact;
    plat::SendMessage(List(), LVM_SCROLL, 0, -GetItemCount() * GetRowHeight());
    m_list.SetRowHeight(GetRowHeight());
    RECT rect{};
    plat::GetWindowRect(List(), &rect);
    // Setting the present size again would count as no change. One pixel wider and then back makes
    // the list go through real size changes with the new row height.
    plat::SetWindowPos(List(), nullptr, 0, 0, rect.right - rect.left + 1, rect.bottom - rect.top,
                       SWP_NOMOVE | SWP_NOZORDER);
    plat::SetWindowPos(List(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOMOVE | SWP_NOZORDER);
    GrowBuffers();
    Layout();
}

void CContactsTabDlg::SetSigningOut(bool signingOut) {
    plat::InvalidateRect(m_hWnd, nullptr, false);
    Refresh();
    // The focus is taken only when the tab's top-level window is in the foreground, so the end of
    // a sign-out does not disturb work elsewhere.
    if (!signingOut && GetForegroundWindow() == plat::GetAncestor(m_hWnd, GA_ROOT)) {
        plat::SetFocus(List());
    }
    plat::ShowWindow(List(), signingOut ? SW_HIDE : SW_SHOW);
    if (m_shownChannel) {
        // The channel is closed by a posted click on the back button, which OnCommand turns into
        // CloseChannelUsers after this method has returned.
        Post(WM_COMMAND, MAKEWPARAM(kBack, BN_CLICKED), 0, 200);
    }
}

// The channel view is closed first, so the selection below concerns the tab's own rows. The list
// is enabled before it may get the focus, because a disabled window cannot take it.
void CContactsTabDlg::Activate() {
    CloseChannelUsers();
    m_tracking = kIdle;
    m_active = true;
    plat::EnableWindow(List(), true);
    // No focus means that no window of this thread has it; a control that does have it, such as a
    // text field, keeps it.
    if (!GetFocus()) {
        plat::SetWindowPos(List(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        plat::SetFocus(List());
    }
    const CListViewCtrl view(List());
    // With nothing selected the first row is taken, so the talk update posted below finds a
    // selection if there are rows.
    if (view.GetSelectedIndex() < 0 && GetItemCount() > 0) {
        view.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    Refresh();
    Post(UM_UPDATE_TALK, 0, 0);
}

void CContactsTabDlg::Deactivate() {
    m_tracking = kIdle;
    m_active = false;
    // A disabled list receives neither mouse nor keyboard input until Activate enables it again.
    plat::EnableWindow(List(), false);
}

// The height is worked out at each call and not stored, so a caller must have set the compact flag
// beforehand.
int CContactsTabDlg::GetRowHeight() {
    return contactsui::TabRowHeight(List(), m_icons, m_compact, GetVerticalMargin());
}

int CContactsTabDlg::GetVerticalMargin() {
    return m_compact ? 4 : 2;
}
