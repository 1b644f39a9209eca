/*
 * Runs the recents list as a dialog inside the tab area, with a notice for the empty list and a
 * bar of two links for unanswered conversations. One message map leads to the handlers; what
 * changes the geometry goes through Layout(), what changes the rows through Refresh(). Rows are
 * drawn on demand from the entry at their number, so the list view needs no text of its own.
 * Activate() and Deactivate() switch the repaint timer and the list's input together.
 */
#include <algorithm>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/RequiredServices.h"
#include "history/CHistoryManager.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/contacts/tabs/TabListParts.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/links/LinkText.h"

// The recents tab's window: its children, their layout, its painting and texts, and its life as a tab.

using namespace plat;

namespace {

constexpr WORD kTemplate = 1231;
constexpr int kTitleImage = 0;
// The height offered to a link when its text is measured.
constexpr int kMeasureHeight = 100;
constexpr int kNoticeInset = 5;

void Place(HWND window, const RECT& rect) {
    plat::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The comma expression checks the services before the later initialisers dereference them. Members
// are initialised in the order of their declaration, so m_services has to stay declared ahead of
// m_client and m_icons.
CRecentTabDlg::CRecentTabDlg(const Services& services, ITabsCB& host)
    : CContactsTabDlgBase(host),
      m_services(
          (foundation::RequireServices(services.contacts.IsComplete() && services.icons && services.talkButton.press &&
                                           services.talkButton.release && services.talkButton.setTalkAllowed,
                                       "CRecentTabDlg"),
           services.contacts)),
      m_client(*services.contacts.client),
      m_icons(*services.icons),
      m_talkButton(services.talkButton),
      m_template(kit::LoadMessageFontTemplate(kTemplate)),
      m_list(services.contacts.client, "recents"),
      m_texts(contactsui::RecentTabTexts::Load(nullptr)),
      m_facts(m_client),
      m_drawing(m_client, m_icons) {
    ReloadHistorySetting();
}

// Registrations are undone while the window still exists. The window may already be gone with its
// parent, hence the IsWindow test.
CRecentTabDlg::~CRecentTabDlg() {
    Unregister();
    DisableForwarder();
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        plat::DestroyWindow(m_hWnd);
    }
}

// Without a loaded template no window is made and the caller gets null.
HWND CRecentTabDlg::Create(HWND parent) {
    return m_template ? CreateIndirect(*m_template, parent) : nullptr;
}

bool CRecentTabDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    using Map = MessageMap<CRecentTabDlg>;
    // Built once and shared by all instances: it holds member pointers, and the instance is passed
    // to Process().
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CRecentTabDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CRecentTabDlg::OnDestroy),
        Map::OnMessage(WM_SIZE, &CRecentTabDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CRecentTabDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CRecentTabDlg::OnEraseBackground),
        Map::OnMessage(WM_TIMER, &CRecentTabDlg::OnTimer),
        Map::OnMessage(WM_CTLCOLORDLG, &CRecentTabDlg::OnCtlColorDlg),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CRecentTabDlg::OnCtlColorStatic),
        Map::OnMessage(WM_SYSCOLORCHANGE, &CRecentTabDlg::OnSysColorChange),
        Map::OnMessage(WM_MEASUREITEM, &CRecentTabDlg::OnMeasureItem),
        Map::OnMessage(WM_DRAWITEM, &CRecentTabDlg::OnDrawItem),
        Map::OnMessage(WM_NOTIFY, &CRecentTabDlg::OnNotify),
        Map::OnMessage(WM_COMMAND, &CRecentTabDlg::OnCommand),
        Map::OnMessage(UM_LINK_ACTIVATED, &CRecentTabDlg::OnLink),
        Map::OnMessage(UM_RECENTS_RELOAD, &CRecentTabDlg::OnReload),
        Map::OnMessage(UM_RECENTS_REPAINT, &CRecentTabDlg::OnRepaint),
        Map::OnMessage(UM_RECENTS_REDRAW_ITEMS, &CRecentTabDlg::OnRedrawItems),
        Map::OnMessage(UM_RECENTS_UNANSWERED, &CRecentTabDlg::OnUnanswered),
        Map::OnMessage(UM_RECENTS_REFRESH, &CRecentTabDlg::OnRefresh),
        Map::OnMessage(UM_RECENTS_SELECTION, &CRecentTabDlg::OnSelection),
        Map::OnMessage(UM_RECENTS_SELECT_PENDING, &CRecentTabDlg::OnSelectPending),
        Map::OnMessage(UM_RECENTS_SEARCH_KEY, &CRecentTabDlg::OnSearchKey),
        Map::OnMessage(WM_APP, &CRecentTabDlg::OnFocusList),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CRecentTabDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    // Read before SetUpList(), because the row height depends on m_compact.
    m_compact = GetHost().IsCompactStyle();
    m_drawing.SetCompact(m_compact);
    RECT parent{};
    plat::GetClientRect(plat::GetParent(m_hWnd), &parent);
    plat::SetWindowPos(m_hWnd, nullptr, 0, 0, parent.right, parent.bottom, SWP_NOMOVE | SWP_NOZORDER);
    SetUpList();
    // Statics in the template, so that the template reads before the kit's classes are registered.
    const HWND notice = plat::GetDlgItem(m_hWnd, kNotice);
    MakeLinkStatic(notice);
    plat::SendMessage(notice, LSM_SETHALIGN, 0, kit::kAlignCentre);
    plat::SendMessage(notice, LSM_SETVALIGN, 0, kit::kAlignMiddle);
    m_logoTips.Create(m_hWnd);
    // Has to precede Layout(), which places the links and needs the measured width of the dismiss
    // link.
    SetUpLinks();
    m_drawing.LoadImages();
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    m_initialSize = {client.right, client.bottom};
    m_list.SetRowHeight(GetRowHeight());
    UpdateTalk();
    Layout();
    m_hover = {};
    // Comes last, as it sets the text of the dismiss link made above and ends in a refresh of the
    // rows.
    UpdateTexts();
    return 0;
}

void CRecentTabDlg::SetUpList() {
    const HWND list = plat::GetDlgItem(m_hWnd, kList);
    // weak_from_this().lock() gives null, and does not throw, when no shared_ptr owns the dialog
    // yet.
    contactsui::SetUpTabList(m_list, list, m_hWnd, *this, weak_from_this().lock(), GetRowHeight());
    m_drawing.SetFonts(reinterpret_cast<HFONT>(plat::SendMessage(list, WM_GETFONT, 0, 0)), m_hWnd);
}

// The count's link centred in the bar at its left, the dismiss link at its right; both hidden until a count comes.
void CRecentTabDlg::SetUpLinks() {
    m_countLink = MakeLinkStatic(plat::GetDlgItem(m_hWnd, kCountLink));
    m_dismissLink = MakeLinkStatic(plat::GetDlgItem(m_hWnd, kDismissLink));
    // The bar works with both links or with neither, so one that failed takes the other with it.
    if (!m_countLink || !m_dismissLink) {
        m_countLink = m_dismissLink = nullptr;
        return;
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    m_countLink->SetHorizontalAlign(kit::kAlignJustify);
    m_countLink->SetVerticalAlign(kit::kAlignMiddle);
    m_countLink->SetText(contactsui::UnansweredBar::CountText(m_texts.countMarkup, m_bar.GetCount()));
    const int textHeight = m_countLink->CalcSize(client.right, kMeasureHeight).cy;
    const int strip = m_icons.GetAnimation(CAnimationSource::kStatusLarge).GetFrameHeight();
    // The bar is as high as a large status image with the vertical margin above and below: a
    // margin of 2 and a frame of 16 give 20. The link margins are worked out from the same height
    // and the measured text.
    m_bar.SetHeightToUse(2 * GetVerticalMargin() + strip);
    const int margin = contactsui::UnansweredBar::Margin(2 * GetVerticalMargin() + strip, textHeight);
    m_countLink->SetMargins(margin, margin);
    m_dismissLink->SetMargins(margin, margin);
    m_dismissLink->SetHorizontalAlign(kit::kAlignRight);
    m_dismissLink->SetVerticalAlign(kit::kAlignMiddle);
    m_dismissLink->SetText(m_texts.dismissMarkup);
    // Kept for Layout(), which gives the dismiss link this much of the bar; UpdateTexts() measures
    // it again for another language.
    m_dismissWidth = m_dismissLink->CalcSize(client.right, kMeasureHeight).cx;
}

// The link pointers are dropped because their controls go down with the dialog. Leaving the
// message unhandled lets the default processing of the destruction run as well.
LRESULT CRecentTabDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    plat::KillTimer(m_hWnd, kAgeTimer);
    m_countLink = m_dismissLink = nullptr;
    handled = false;
    return 0;
}

LRESULT CRecentTabDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    Layout();
    UpdateTooltips();
    return 0;
}

// The notice over the whole area, the bar's links at the bottom while shown, the list in the frame above them.
void CRecentTabDlg::Layout() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    const contactsui::RecentTabLayout layout = m_bar.Layout(client, m_dismissWidth);
    // The maximum keeps the height from going negative in a very small window: with a list from 0
    // to 6 the top is 5 and the bottom would be 1, so the bottom becomes 5 too.
    Place(plat::GetDlgItem(m_hWnd, kNotice),
          {layout.list.left + kNoticeInset, layout.list.top + kNoticeInset, layout.list.right - kNoticeInset,
           std::max(layout.list.top + kNoticeInset, layout.list.bottom - kNoticeInset)});
    if (m_countLink && m_dismissLink) {
        // Hidden links keep their old place, as the layout has none for them.
        if (layout.barShown) {
            Place(m_countLink->GetHwnd(), layout.unanswered);
            Place(m_dismissLink->GetHwnd(), layout.dismiss);
        }
        plat::ShowWindow(m_countLink->GetHwnd(), layout.barShown ? SW_SHOW : SW_HIDE);
        plat::ShowWindow(m_dismissLink->GetHwnd(), layout.barShown ? SW_SHOW : SW_HIDE);
    }
    Place(List(), layout.list);
    // While signing out the columns are fitted as for an empty list, whatever rows are still held.
    m_list.FitColumns(true, layout.list.right - layout.list.left, layout.list.bottom - layout.list.top,
                      GetHost().IsSigningOut() ? 0 : GetItemCount());
    plat::InvalidateRect(m_hWnd, nullptr, false);
}

// After a change of the bar: one pixel narrower and back, so that the list measures itself again.
void CRecentTabDlg::ForceResize() {
    Layout();
    RECT rect{};
    plat::GetClientRect(m_hWnd, &rect);
    // Setting the size it already has would send no WM_SIZE. A width of 300 goes to 299 and back
    // to 300, and both steps pass through OnSize().
    for (const int less : {1, 0}) {
        plat::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - less, rect.bottom,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    plat::InvalidateRect(m_hWnd, nullptr, false);
}

LRESULT CRecentTabDlg::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc) {
        return 0;
    }
    PaintFrame(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
}

// The bar in the dialog's ground, the frame around the rest.
void CRecentTabDlg::PaintFrame(HDC dc) {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The frame ends where the bar begins: a client height of 400 with a bar of 20 puts its bottom
    // at 380. Without the links nothing is taken off.
    client.bottom -= m_countLink ? m_bar.GetHeight() : 0;
    contactsui::PaintListFrame(dc, client);
}

LRESULT CRecentTabDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kAgeTimer) {
        handled = false;
        return 0;
    }
    // A repaint is enough, since OnDrawItem() builds each row afresh; nothing is reloaded.
    plat::InvalidateRect(List(), nullptr, false);
    return 0;
}

LRESULT CRecentTabDlg::OnCtlColorDlg(UINT, WPARAM, LPARAM, bool&) {
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CRecentTabDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    const auto control = reinterpret_cast<HWND>(lParam);
    const int id = control ? plat::GetDlgCtrlID(control) : 0;
    // The notice takes the list's ground and the links the info colour; -1 leaves any other
    // control to the default handling.
    const int colour = id == kNotice ? COLOR_WINDOW : id == kCountLink || id == kDismissLink ? COLOR_INFOBK : -1;
    if (colour < 0) {
        handled = false;
        return 0;
    }
    // The background colour fills behind the letters, the returned brush the rest of the control.
    // Both must be the same colour or the text would stand in a box.
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
}

LRESULT CRecentTabDlg::OnSysColorChange(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    plat::SendMessage(List(), message, wParam, lParam);
    return 0;
}

LRESULT CRecentTabDlg::OnMeasureItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    handled = contactsui::MeasureTabRow(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), GetRowHeight());
    return handled ? 1 : 0;
}

// The snapshot's published rows; changes gathered since are applied by one refresh.
LRESULT CRecentTabDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item.CtlID != static_cast<UINT>(kList)) {
        handled = false;
        return 0;
    }
    if (m_feed && m_feed->HasChanges()) {
        // The refresh is posted, so the rows do not change in the middle of this paint.
        PostRefreshOnce();
    }
    // The rows in view moved under the tools (the keys, the wheel, the thumb or a row made visible): they follow.
    if (CListViewCtrl(List()).GetTopIndex() != m_logoTips.GetTop()) {
        UpdateTooltips();
    }
    const Entry entry = EntryAt(static_cast<int>(item.itemID));
    // The list may ask for a row that no longer has an entry; it counts as drawn, and a later
    // paint puts it right.
    if (!entry) {
        return 1;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // The focus mark is shown only while the list itself has the keyboard.
    const bool focused = (item.itemState & ODS_FOCUS) && GetFocus() == List();
    POINT mouse = GetCursorPos();
    // The cursor comes in screen coordinates, while the row's rectangle is in the list's.
    plat::ScreenToClient(List(), &mouse);
    m_drawing.Draw(BuildRow(*entry, selected, false), item.hDC, item.rcItem, selected, focused, false, List(), mouse);
    return 1;
}

// From the count's link the oldest unanswered conversation, from the other all are dismissed.
LRESULT CRecentTabDlg::OnLink(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto from = reinterpret_cast<HWND>(lParam);
    // The links are null if they could not be made, and again once the dialog is being destroyed.
    if (m_countLink && from == m_countLink->GetHwnd()) {
        SelectOldestUnanswered();
    } else if (m_dismissLink && from == m_dismissLink->GetHwnd()) {
        Dismiss();
    }
    return 0;
}

LRESULT CRecentTabDlg::OnReload(UINT, WPARAM, LPARAM, bool&) {
    Refresh();
    return 0;
}

LRESULT CRecentTabDlg::OnRepaint(UINT, WPARAM, LPARAM, bool&) {
    contactsui::RepaintTabAndChildren(m_hWnd);
    return 0;
}

LRESULT CRecentTabDlg::OnRedrawItems(UINT, WPARAM, LPARAM, bool&) {
    const CListViewCtrl list(List());
    // An empty list gives the range 0 to 0 and not 0 to -1.
    list.RedrawItems(0, std::max(GetItemCount() - 1, 0));
    plat::SendMessage(List(), LVM_UPDATE, 0, 0);
    plat::UpdateWindow(List());
    return 0;
}

LRESULT CRecentTabDlg::OnSearchKey(UINT, WPARAM wParam, LPARAM, bool&) {
    if (wParam == kSearchKeyCode) {
        GetHost().OnSearchKey(false);
    }
    return 0;
}

LRESULT CRecentTabDlg::OnFocusList(UINT, WPARAM, LPARAM, bool&) {
    contactsui::FocusListIfForeground(m_hWnd, List());
    return 0;
}

bool CRecentTabDlg::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageRetry(m_hWnd, message, wParam, lParam, 500);
}

void CRecentTabDlg::FocusDefaultControl() {
    // A hidden tab must not take the focus. The message is posted, so OnFocusList() runs after the
    // work now under way.
    if (plat::IsWindowVisible(m_hWnd)) {
        plat::PostMessage(m_hWnd, WM_APP, 0, 0);
    }
}

bool CRecentTabDlg::PreTranslateMessage(MSG& message) {
    return contactsui::TranslateTabMessage(m_hWnd, List(), message);
}

void CRecentTabDlg::Show(bool show) {
    if (show) {
        if (!m_client.IsGatewayMode()) {
            plat::ShowWindow(List(), SW_SHOW);
        }
        // Whether the list or the notice is seen is settled before the dialog appears.
        UpdateEmptyNotice();
    }
    plat::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CRecentTabDlg::UpdateTexts() {
    const auto language = m_client.GetLanguage();
    const auto section = language ? language->GetSection("recents") : nullptr;
    // Without a language or a "recents" section the texts are loaded from null, as in the
    // constructor.
    m_texts = contactsui::RecentTabTexts::Load(section.get());
    if (CucooClock* clock = m_client.GetClock(); clock && section) {
        contactsui::ApplyClockTexts(*section, *clock);
    }
    m_drawing.LoadTexts();
    if (m_dismissLink) {
        RECT client{};
        plat::GetClientRect(m_hWnd, &client);
        m_dismissLink->SetText(m_texts.dismissMarkup);
        m_dismissWidth = m_dismissLink->CalcSize(client.right, kMeasureHeight).cx;
    }
    // The count's text is not set here: sending the present count again makes it anew from the
    // texts just loaded. A count of 0 needs none.
    if (m_bar.GetCount() != 0) {
        Post(UM_RECENTS_UNANSWERED, static_cast<WPARAM>(m_bar.GetCount()), 0);
    }
    Refresh();
}

int CRecentTabDlg::GetTitle(std::wstring& title) {
    title = m_texts.title;
    return kTitleImage;
}

void CRecentTabDlg::ReloadHistorySetting() {
    const auto settings = m_client.GetSettings();
    // Without settings the history counts as off.
    m_historyOn = settings && settings->GetEnableHistory();
}

void CRecentTabDlg::UpdateEmptyNotice() {
    const HWND notice = plat::GetDlgItem(m_hWnd, kNotice);
    // Before the dialog and its children exist there is nothing to switch.
    if (!List() || !notice) {
        return;
    }
    const auto history = m_client.GetHistoryManager();
    contactsui::RecentsListState state;
    state.rows = GetItemCount();
    state.listAvailable = m_listAvailable;
    state.signingOut = GetHost().IsSigningOut();
    state.searching = !GetHost().GetSearchText().empty();
    // Neither a missing history manager nor one still loading counts as loaded, so an empty list
    // can be told apart from one not yet read.
    state.historyLoaded = history && !history->IsLoading();
    const contactsui::RecentsNotice shown = contactsui::ChooseRecentsNotice(state);
    if (shown != contactsui::RecentsNotice::kNone) {
        plat::SetWindowText(notice, m_texts.NoticeText(shown));
    }
    // Both calls test the same value, so either the list or the notice is shown, not both.
    plat::ShowWindow(List(), shown == contactsui::RecentsNotice::kNone ? SW_SHOW : SW_HIDE);
    plat::ShowWindow(notice, shown == contactsui::RecentsNotice::kNone ? SW_HIDE : SW_SHOW);
}

void CRecentTabDlg::SetCompactStyle(bool compact) {
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    m_drawing.SetCompact(compact);
    // The style can be set before the window is made; OnInitDialog() then asks the host for it
    // again.
    if (!m_hWnd) {
        return;
    }
    // A negative distance scrolls up: 30 rows of 20 pixels ask for 600 pixels towards the first
    // row.
    plat::SendMessage(List(), LVM_SCROLL, 0, -GetItemCount() * GetRowHeight());
    m_list.SetRowHeight(GetRowHeight());
    // The new row height changes what fits in view, so the list is made to measure itself again
    // before the logo tips are placed anew.
    ForceResize();
    UpdateTooltips();
}

void CRecentTabDlg::SetSigningOut(bool signingOut) {
    // Applies to both values of signingOut: the tab is unregistered before its rows are deleted,
    // and a tab that is not registered keeps its rows.
    if (m_isRegistered) {
        Unregister();
        GetHost().RedrawAll();
        CListViewCtrl(List()).DeleteAllItems();
    }
    plat::InvalidateRect(m_hWnd, nullptr, false);
    UpdateEmptyNotice();
    // The focus is taken only if the tab's top-level window is already in front, so that typing in
    // another program is not disturbed.
    if (!signingOut && GetForegroundWindow() == plat::GetAncestor(m_hWnd, GA_ROOT)) {
        plat::SetFocus(List());
    }
    // Comes after UpdateEmptyNotice(), so this call decides whether the list is visible.
    plat::ShowWindow(List(), signingOut ? SW_HIDE : SW_SHOW);
}

void CRecentTabDlg::Activate() {
    m_active = true;
    plat::SetTimer(m_hWnd, kAgeTimer, kAgePeriodMs, nullptr);
    // Deactivate() left the list disabled, and a disabled window cannot take the keyboard focus,
    // so this precedes SetFocus().
    plat::EnableWindow(List(), true);
    // Null means that no window of this thread has the focus. Otherwise it stays where it is, for
    // example in an edit field.
    if (!GetFocus()) {
        plat::SetWindowPos(List(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        plat::SetFocus(List());
    }
    const CListViewCtrl view(List());
    // With rows but no selection the first row is chosen, ahead of the selection message posted
    // below, so its handler already finds a row.
    if (view.GetSelectedIndex() < 0 && GetItemCount() > 0) {
        view.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    UpdateEmptyNotice();
    Post(UM_RECENTS_SELECTION, 0, 0);
    Refresh();
}

// The counterpart of Activate(): without the timer a tab in the background causes no regular
// repaints, and its disabled list takes no keys or clicks.
void CRecentTabDlg::Deactivate() {
    m_active = false;
    plat::KillTimer(m_hWnd, kAgeTimer);
    plat::EnableWindow(List(), false);
}

// Depends on m_compact, so a change of style must set that field before asking for the height, as
// SetCompactStyle() does.
int CRecentTabDlg::GetRowHeight() {
    return contactsui::TabRowHeight(List(), m_icons, m_compact, GetVerticalMargin());
}
