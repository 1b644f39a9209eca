/*
 * Builds the panel's window and keeps its layout: the play button at the bottom, the list above it
 * and a band one contact row high on top. OnInitDialog sets up the controls in a fixed order,
 * since the list's height depends on the play button and the band on the back button and the
 * filter box. SetStyle and OnSize then keep m_band, the off-screen buffer and the control
 * positions in step. SetActive starts the timer and the listener or stops the timer and posts the
 * clear, and OnDestroy cuts the callbacks before it empties the members.
 */
#include <algorithm>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/RequiredServices.h"
#include "history/CMessageFromHistory.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewStyles.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/conversation/history/CFakeHistoryItem.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/controls/CODButton.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/drawing/CHistoryImageCache.h"
#include "ui/kit/lists/CContactsCb.h"
#include "ui/kit/thread/UiThread.h"

// Set-up, layout, the header band and activation.

using namespace plat;

namespace {

// The list has this one column, much wider than the panel, so a row is not cut off at a column's
// edge.
constexpr int kColumnWidth = 10000;
// Negative as in LOGFONT, where a negative height means the characters' height in pixels: at most
// 21.
constexpr LONG kLargestFont = -21;
constexpr WORD kBackImage = 287;
constexpr WORD kBackImageHighDpi = 388;
constexpr WORD kFailureMark = 307;
constexpr WORD kFailureMarkHighDpi = 394;
constexpr WORD kImageSymbol = 362;
// Without a contacts tab to ask, a row is as high as a normal contact row.
constexpr int kDefaultRowHeight = 40;
// Stands in for the contacts tab's horizontal margin when there is no such tab.
constexpr int kDefaultMargin = 4;

// Takes a rectangle in the parent's client coordinates, with right and bottom just outside the
// control, and leaves stacking order and activation alone.
void MoveTo(HWND control, const RECT& rect) {
    plat::SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// Copies the list's font with its size capped. The heights are negative, so the larger number is
// the smaller font: -30 becomes -21, while -13 stays -13. The caller owns the result; it is null
// when the font cannot be read.
HFONT LimitedFont(HFONT listFont, bool bold) {
    LOGFONT font;
    if (!GetFontInfo(listFont, &font)) {
        return nullptr;
    }
    font.lfHeight = std::max(font.lfHeight, kLargestFont);
    if (bold) {
        font.lfWeight = FW_BOLD;
    }
    return CreateFontIndirect(&font);
}

}  // namespace

// The comma expression runs the check in the first initializer, before services.client is stored
// or handed to m_list. The listener exists from here on, so IsActive works even before Create.
CHistoryDlg::CHistoryDlg(const Services& services)
    : m_client((foundation::RequireServices(services.IsComplete(), "CHistoryDlg"), services.client)),
      m_contactsCb(services.contacts),
      m_uiThread(services.uiThread),
      m_list(services.client, "history"),
      m_play(this),
      m_loadFull(std::make_shared<CFakeHistoryItem>(L"Load full history",
                                                    L"Double click here to display all history records saved locally")),
      m_listener(std::make_shared<HistoryListener>(UM_HISTORY_CHANGED)) {}

// The callbacks go first, so that nothing new arrives while the window is torn down. DestroyWindow
// then runs OnDestroy with the members still alive, and the fonts follow last because the filter
// box draws with one of them.
CHistoryDlg::~CHistoryDlg() {
    m_listener->Detach();
    DisableForwarder();
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        plat::DestroyWindow(m_hWnd);
    }
    if (m_menu) {
        DestroyMenu(m_menu);
    }
    for (const HFONT font : {m_rowFont, m_boldFont}) {
        if (font) {
            DeleteFont(font);
        }
    }
}

HWND CHistoryDlg::Create(HWND parent) {
    return m_template.IsValid() ? CreateIndirect(m_template.Get(), parent) : nullptr;
}

bool CHistoryDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                       DWORD mapId) {
    using Map = MessageMap<CHistoryDlg>;
    // Built on the first message and shared by all panels; it holds member pointers only, and the
    // panel is passed in with each call.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CHistoryDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CHistoryDlg::OnDestroy),
        Map::OnMessage(WM_SIZE, &CHistoryDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CHistoryDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CHistoryDlg::OnEraseBackground),
        Map::OnMessage(WM_CTLCOLORDLG, &CHistoryDlg::OnCtlColorDlg),
        Map::OnMessage(WM_SYSCOLORCHANGE, &CHistoryDlg::OnSysColorChange),
        Map::OnMessage(WM_MEASUREITEM, &CHistoryDlg::OnMeasureItem),
        Map::OnMessage(WM_DRAWITEM, &CHistoryDlg::OnDrawItem),
        Map::OnMessage(WM_NOTIFY, &CHistoryDlg::OnNotify),
        Map::OnMessage(WM_LBUTTONDOWN, &CHistoryDlg::OnLeftDown),
        Map::OnMessage(WM_INITMENUPOPUP, &CHistoryDlg::OnInitMenuPopup),
        Map::OnMessage(WM_APP, &CHistoryDlg::OnFocusList),
        Map::OnMessage(UM_HISTORY_CHANGED, &CHistoryDlg::OnHistoryChanged),
        Map::OnMessage(UM_CLEAR, &CHistoryDlg::OnClear),
        Map::OnMessage(UM_RELOAD, &CHistoryDlg::OnReload),
        Map::OnMessage(UM_START_WAITING, &CHistoryDlg::OnStartWaiting),
        Map::OnMessage(UM_NEXT, &CHistoryDlg::OnNextMessage),
        Map::OnMessage(UM_PLAY_PENDING, &CHistoryDlg::OnPlayPending),
        Map::OnMessage(WM_TIMER, &CHistoryDlg::OnTimer),
        Map::OnCommand(kFilter, EN_CHANGE, &CHistoryDlg::OnFilterChange),
        Map::OnCommand(kClearFilter, &CHistoryDlg::OnClearFilter),
        Map::OnCommand(kBack, &CHistoryDlg::OnBackButton),
        Map::OnCommand(kTalkTo, &CHistoryDlg::OnTalkTo),
        Map::OnCommand(kDeleteSelected, &CHistoryDlg::OnDeleteSelected),
        Map::OnCommand(kDeleteAll, &CHistoryDlg::OnDeleteAll),
        Map::OnCommand(kMarkRead, &CHistoryDlg::OnMark),
        Map::OnCommand(kMarkUnread, &CHistoryDlg::OnMark),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CHistoryDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    // Hidden during set-up, so the controls are not seen moving into place.
    plat::ShowWindow(m_hWnd, SW_HIDE);
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // Taken before anything resizes the window, so it is the template's own size.
    m_initialSize = {client.right, client.bottom};
    const auto customization = m_client->GetCustomization();
    m_highDpi = customization && customization->IsHighDpi();
    // The listener gets a weak pointer, so it does not keep the panel alive. An answer is posted
    // to the UI thread for this window, and the lock there drops it when the panel has gone in the
    // meantime.
    m_listener->SetTarget(m_hWnd, [ui = m_uiThread, window = m_hWnd, self = weak_from_this()](
                                      std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
        ui->PostFor(window, [self, message = std::move(message), failed] {
            if (const auto dialog = self.lock()) {
                dialog->OnReplayMessage(message, failed);
            }
        });
    });
    // The order matters: SetUpList needs the play button's height, SetUpButtons needs m_filter,
    // and SetStyle moves the back button and the filter box, so both must exist by then.
    SetUpPlayButton();
    SetUpList();
    SetUpButtons();
    SetStyle(0);
    AnchorControls();
    LoadImages();
    UpdateTexts();
    return 0;
}

// The play button's row at the bottom, the full width.
void CHistoryDlg::SetUpPlayButton() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    const HWND play = plat::GetDlgItem(m_hWnd, kPlay);
    m_play.SubclassWindow(play);
    m_play.LoadImage(m_highDpi);
    // Lets the Tab key reach the button.
    SetWindowLongPtr(play, GWL_STYLE, GetWindowLongPtr(play, GWL_STYLE) | WS_TABSTOP);
    const int height = PlayButtonHeight();
    // Leaves three pixels free below. With a client height of 300 and a button 40 high, the button
    // runs from 257 to 297.
    MoveTo(play, {0, client.bottom - 3 - height, client.right, client.bottom - 3});
    plat::ShowWindow(play, SW_SHOW);
}

// Above the play button the list, with the band on top once the style is set.
void CHistoryDlg::SetUpList() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    const HWND list = plat::GetDlgItem(m_hWnd, kList);
    m_list.SubclassWindow(list);
    m_list.SetRowHeight(RowHeight());
    // The list gets the panel as a weak pointer, so the two do not keep each other alive.
    if (auto self = weak_from_this().lock()) {
        m_list.SetHost(std::weak_ptr<CListViewHostDialog>(self));
    }
    const CListViewCtrl view(list);
    view.InsertColumn(0, L"", kColumnWidth);
    view.SetExtendedListViewStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP,
                                  LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    // Keeps the list from painting over the sibling controls that overlap it.
    SetWindowLongPtr(list, GWL_STYLE, GetWindowLongPtr(list, GWL_STYLE) | WS_CLIPSIBLINGS);
    // The list's own font is the model for the row fonts, so it must be read before they are made.
    const auto listFont = reinterpret_cast<HFONT>(plat::SendMessage(list, WM_GETFONT, 0, 0));
    m_rowFont = LimitedFont(listFont, false);
    m_boldFont = LimitedFont(listFont, true);
    m_filter = plat::GetDlgItem(m_hWnd, kFilter);
    plat::SendMessage(m_filter, WM_SETFONT, reinterpret_cast<WPARAM>(m_rowFont), 0);
    // The 6 is the three pixels below the play button plus three between it and the list: 300 high
    // with a 40 pixel button, the list ends at 254 and the button starts at 257.
    MoveTo(list, {0, 0, client.right, client.bottom - PlayButtonHeight() - 6});
    plat::ShowWindow(list, SW_SHOW);
}

void CHistoryDlg::SetUpButtons() {
    m_back = std::make_unique<CODButton>(m_highDpi ? kBackImageHighDpi : kBackImage);
    m_back->SubclassWindow(plat::GetDlgItem(m_hWnd, kBack));
    m_back->SetupImage();
    plat::ShowWindow(m_back->GetHwnd(), SW_SHOW);
    const HWND clear = plat::GetDlgItem(m_hWnd, kClearFilter);
    m_clear.SubclassWindow(clear);
    m_clear.LoadImage(m_highDpi);
    // The button takes the exact size of its image; its position comes later from
    // PlaceClearButton.
    plat::SetWindowPos(clear, nullptr, 0, 0, m_clear.GetImageWidth(), m_clear.GetImageHeight(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    plat::ShowWindow(clear, SW_HIDE);
    plat::ShowWindow(m_filter, SW_HIDE);
    // The clear button lies on top of the filter box, which without this style would paint over it
    // while the user types.
    SetWindowLongPtr(m_filter, GWL_STYLE, GetWindowLongPtr(m_filter, GWL_STYLE) | WS_CLIPSIBLINGS);
}

// The list grows in both directions, the filter box and the play button only in width. The back
// button follows the right edge with both sides and so keeps its width. The clear button is
// missing here because OnSize places it after the filter box.
void CHistoryDlg::AnchorControls() {
    CControlPositioner::Attach(m_hWnd);
    const HWND list = m_list.GetHwnd();
    SetHorizontalAnchor(list, kFollowNear, kFollowFar);
    SetVerticalAnchor(list, kFollowNear, kFollowFar);
    SetHorizontalAnchor(m_filter, kFollowNear, kFollowFar);
    SetHorizontalAnchor(m_back->GetHwnd(), kFollowFar, kFollowFar);
    const HWND play = plat::GetDlgItem(m_hWnd, kPlay);
    SetHorizontalAnchor(play, kFollowNear, kFollowFar);
    SetVerticalAnchor(play, kFollowFar, kFollowFar);
}

void CHistoryDlg::LoadImages() {
    const auto customization = m_client->GetCustomization();
    if (!customization) {
        return;
    }
    m_incomingVoice.SetBitmap(customization->LoadPng224(CLR_NONE));
    // A frame of the voice images is twice as wide as it is high, so a strip 16 pixels high is cut
    // into frames of 32.
    m_incomingVoice.SetFrameWidth(2 * m_incomingVoice.GetBitmapHeight());
    m_outgoingVoice.SetBitmap(customization->LoadPng226(CLR_NONE));
    m_outgoingVoice.SetFrameWidth(2 * m_outgoingVoice.GetBitmapHeight());
    m_playingMark.SetBitmap(customization->LoadPng302(CLR_NONE));
    m_statusStrip.SetBitmap(customization->LoadPng1235(CLR_NONE));
    m_failureMark.SetBitmap(LoadPngResource(m_highDpi ? kFailureMarkHighDpi : kFailureMark, CLR_NONE, false));
    m_imageSymbol.SetBitmap(LoadPngResource(kImageSymbol, CLR_NONE, false));
    m_locationNormal.SetBitmap(customization->LoadPng406(CLR_NONE));
    m_locationCompact.SetBitmap(customization->LoadPng405(CLR_NONE));
}

// The end of a message still playing must no longer reach a window that is going.
LRESULT CHistoryDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    m_listener->Detach();
    DisableForwarder();
    plat::KillTimer(m_hWnd, kTimer);
    m_rows.clear();
    m_contact.reset();
    m_bandBuffer.Destroy();
    // Lets the default handling of WM_DESTROY run as well.
    handled = false;
    return 0;
}

void CHistoryDlg::FocusDefaultControl() {
    if (m_hWnd && plat::IsWindowVisible(m_hWnd)) {
        // Posted, so the focus moves after the current message is done and is not taken back by
        // the rest of its handling.
        plat::PostMessage(m_hWnd, WM_APP, 0, 0);
    }
}

LRESULT CHistoryDlg::OnFocusList(UINT, WPARAM, LPARAM, bool&) {
    // Asked again, as the panel may have been hidden between the post and now.
    if (plat::IsWindowVisible(m_hWnd)) {
        plat::SetFocus(m_list.GetHwnd());
    }
    return 0;
}

void CHistoryDlg::Show(bool show) {
    plat::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CHistoryDlg::Refresh() {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd)) {
        return;
    }
    // Repaints the panel at once and then goes through the direct children. SWP_FRAMECHANGED makes
    // each of them work out and redraw its frame, while the other flags ignore the zero position
    // and size.
    plat::InvalidateRect(m_hWnd, nullptr, true);
    plat::UpdateWindow(m_hWnd);
    for (HWND child = plat::GetWindow(m_hWnd, GW_CHILD); child; child = plat::GetWindow(child, GW_HWNDNEXT)) {
        plat::SetWindowPos(child, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void CHistoryDlg::UpdateTexts() {
    m_texts = conversation::HistoryTexts::Load(m_client);
    m_accessibleTexts = conversation::HistoryAccessibleTexts::Load(m_client);
    // The checks allow a call before the buttons exist. Set-up calls this at its end, and a change
    // of language can call it again.
    if (m_back) {
        plat::SetWindowText(m_back->GetHwnd(), m_texts.back);
        m_back->SetTooltip(m_texts.back);
    }
    if (m_clear.GetHwnd()) {
        plat::SetWindowText(m_clear.GetHwnd(), m_texts.clear);
    }
    const auto language = m_client->GetLanguage();
    m_play.LoadTexts(language ? language->GetSection("history") : nullptr);
}

void CHistoryDlg::SetStyle(int style) {
    // Without a window there is nothing to lay out, and m_style stays as it was, so a later call
    // with the same style still takes effect.
    if (style == m_style || !m_hWnd) {
        return;
    }
    m_style = style;
    const HWND list = m_list.GetHwnd();
    // Scrolls up by the height of the rows before the layout changes; 25 rows of 40 pixels give
    // -1000.
    plat::SendMessage(list, LVM_SCROLL, 0, -GetItemCount() * RowHeight());
    m_list.SetRowHeight(RowHeight());
    const RECT rect = kit::RectInParent(list, m_hWnd);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // One pixel wider and back again is a real change of size, which makes the list measure its
    // owner-drawn rows anew. Setting the same size could pass without effect and leave the old row
    // height.
    plat::SetWindowPos(list, nullptr, 0, 0, width + 1, height, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    plat::SetWindowPos(list, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // The band has to be laid out before the next steps: scrolling depends on the list's new
    // height, and the clear button on the filter box's new place.
    LayOutBand();
    ScrollToEnd();
    PlaceClearButton();
    m_bandBuffer.GrowTo(std::max<LONG>(m_band.right, 1), std::max(RowHeight(), 1));
    // The positioner is attached again because the controls have moved; anchors based on the old
    // places would put them back at the next resize.
    CControlPositioner::Attach(m_hWnd);
    AnchorControls();
    plat::InvalidateRect(m_hWnd, nullptr, true);
}

// The band takes one contact row off the list's top: the back button at its right end, the filter box at its
// left, both centred on it.
void CHistoryDlg::LayOutBand() {
    const HWND list = m_list.GetHwnd();
    RECT rect = kit::RectInParent(list, m_hWnd);
    const int rowHeight = RowHeight();
    // The first time, the band is cut from the list: a list from 0 to 254 with rows of 40 gives a
    // band from 0 to 40 and a list from 40. Later the band's top stays and only its height
    // changes, so with rows of 24 the list starts at 24. Cutting from the list again would push it
    // down with every change of style.
    if (m_band.bottom == 0) {
        m_band = {rect.left, rect.top, rect.right, rect.top + rowHeight};
        rect.top += rowHeight;
    } else {
        m_band = {rect.left, m_band.top, rect.right, m_band.top + rowHeight};
        rect.top = m_band.bottom;
    }
    MoveTo(list, rect);
    const SIZE back = m_back->GetFrameSize();
    const int backLeft = m_band.right - back.cx;
    // Centred by half of the spare height: a button 24 high in a band of 40 starts 8 pixels below
    // the band's top.
    MoveTo(m_back->GetHwnd(), {backLeft, m_band.top + (rowHeight - back.cy) / 2, m_band.right,
                               m_band.top + (rowHeight - back.cy) / 2 + back.cy});
    const RECT filter = kit::RectInParent(m_filter, m_hWnd);
    const int filterHeight = filter.bottom - filter.top;
    const int filterTop = m_band.top + (rowHeight - filterHeight) / 2;
    MoveTo(m_filter, {m_band.left, filterTop, m_band.left + (filter.right - filter.left), filterTop + filterHeight});
}

LRESULT CHistoryDlg::OnSize(UINT, WPARAM, LPARAM lParam, bool&) {
    const int width = LOWORD(static_cast<std::uintptr_t>(lParam));
    // At least one pixel each way, since a minimized or very narrow window can report a width of
    // 0.
    m_bandBuffer.GrowTo(std::max(width, 1), std::max(RowHeight(), 1));
    m_band = {0, 0, width, RowHeight()};
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // Moves the anchored controls. The clear button must come afterwards, because it is placed
    // from the filter box's new right edge.
    CControlPositioner::Resize(client);
    PlaceClearButton();
    return 0;
}

void CHistoryDlg::PlaceClearButton() {
    if (!m_filter || !m_clear.GetHwnd()) {
        return;
    }
    const RECT field = kit::RectInParent(m_filter, m_hWnd);
    const int width = m_clear.GetImageWidth();
    const int height = m_clear.GetImageHeight();
    // HWND_TOP keeps the button above the filter box it overlaps. With a box from x 0 to 200 and
    // an image 16 wide, it starts at 184.
    plat::SetWindowPos(m_clear.GetHwnd(), HWND_TOP, field.right - width,
                       field.top + (field.bottom - field.top - height) / 2, width, height, SWP_NOACTIVATE);
}

// Shown over the filter box's right end while it has text, which then keeps clear of it.
void CHistoryDlg::UpdateClearButton() {
    // The filter box can still hold text while a contact shows, hence the second condition.
    const bool text = !plat::GetWindowText(m_filter).empty() && !m_contact;
    // The high word is the right margin. Typed text stops before the button, and 0 gives the space
    // back when it is hidden.
    plat::SendMessage(m_filter, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, text ? m_clear.GetImageWidth() : 0));
    if (text) {
        PlaceClearButton();
    }
    plat::ShowWindow(m_clear.GetHwnd(), text ? SW_SHOW : SW_HIDE);
}

LRESULT CHistoryDlg::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc) {
        return 0;
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    const HBRUSH ground = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, ground);
    // A search has no contact row, so the band then keeps the plain ground behind the filter box.
    // Otherwise the row is drawn off screen on the same ground and copied in one go, which avoids
    // flicker.
    if (m_contact && m_contactsCb && m_bandBuffer.GetDC()) {
        const RECT row{0, 0, BandDrawnWidth(), m_band.bottom - m_band.top};
        FillRect(m_bandBuffer.GetDC(), &row, ground);
        m_contactsCb->DrawRow(m_contact, m_bandBuffer.GetDC(), row, false, false, false, true, false, m_hWnd);
        BitBlt(dc, m_band.left, m_band.top, row.right, row.bottom, m_bandBuffer.GetDC(), 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, &ps);
    return 0;
}

// From the band's left to the back button less the contacts tab's margin.
int CHistoryDlg::BandDrawnWidth() const {
    const RECT back = kit::RectInParent(m_back->GetHwnd(), m_hWnd);
    const int margin = m_contactsCb ? m_contactsCb->GetHorizontalMargin() : kDefaultMargin;
    // A back button at 280 with a margin of 4 and a band from 0 gives 276. In a very narrow panel
    // the difference can fall below zero, and 0 then means that no row is drawn.
    return std::max<int>(0, back.left - margin - m_band.left);
}

void CHistoryDlg::RepaintBand() {
    if (m_contact) {
        // No erase is needed, since OnPaint fills the ground itself.
        plat::InvalidateRect(m_hWnd, &m_band, false);
    }
}

LRESULT CHistoryDlg::OnCtlColorDlg(UINT, WPARAM, LPARAM, bool&) {
    // A system brush, which Windows owns and nobody here may delete.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CHistoryDlg::OnSysColorChange(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    // Windows sends this message to top-level windows only, so common controls learn of new
    // colours when their parents pass it on.
    plat::SendMessage(m_list.GetHwnd(), message, wParam, lParam);
    return 0;
}

// The new-messages mark at the band's right end opens the contact's next unread message.
LRESULT CHistoryDlg::OnLeftDown(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto list = m_client->GetBuddyList();
    if (!m_contact || !list || list->GetNewMessageCountOf(m_contact) == 0) {
        return 0;
    }
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The mark is 16 pixels square, 4 pixels before the end of the drawn row and centred in the
    // band. With a drawn width of 276 and a band from 0 to 40 it covers x 256 to 272 and y 12 to
    // 28.
    const int right = m_band.left + BandDrawnWidth() - 4;
    const int top = m_band.top + (m_band.bottom - m_band.top - 16) / 2;
    const RECT mark{right - 16, top, right, top + 16};
    if (PtInRect(&mark, point)) {
        m_client->OpenNextMessage(m_contact);
        // Opening a message can change the count that the row shows.
        RepaintBand();
    }
    return 0;
}

void CHistoryDlg::SetActive(bool active) {
    if (active == m_listener->IsActive()) {
        return;
    }
    m_listener->SetActive(active);
    // Made anew on both switches, so pictures of the previous use are dropped.
    m_imageCache = std::make_unique<CHistoryImageCache>(m_client->GetGallery());
    if (active) {
        RegisterListener();
        plat::SetTimer(m_hWnd, kTimer, kTimerMs, nullptr);
    } else {
        plat::KillTimer(m_hWnd, kTimer);
        // The timer stops at once, but the rows and the contact go only when the message is
        // handled, so code now running can still finish with them.
        plat::PostMessage(m_hWnd, UM_CLEAR, 0, 0);
    }
}

LRESULT CHistoryDlg::OnClear(UINT, WPARAM, LPARAM, bool&) {
    m_rows.clear();
    m_contact.reset();
    // The list keeps no rows of its own and must be told that there are none left, or it would go
    // on asking for entries that m_rows no longer has.
    plat::SendMessage(m_list.GetHwnd(), LVM_SETITEMCOUNT, 0, LVSICF_NOSCROLL);
    return 0;
}

void CHistoryDlg::Invalidate() {
    if (m_hWnd && plat::IsWindowVisible(m_hWnd)) {
        plat::InvalidateRect(m_hWnd, nullptr, true);
    }
}

int CHistoryDlg::RowHeight() const {
    return m_contactsCb ? m_contactsCb->GetRowHeight() : kDefaultRowHeight;
}

int CHistoryDlg::PlayButtonHeight() const {
    return m_play.GetRowHeight();
}
