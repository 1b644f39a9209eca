/*
 * Shows one emergency record in a modal dialog and acts on clicks on its links. OnInitDialog fills
 * in the texts, turns the three text controls into links, lays everything out and fits the window
 * around it. The order counts, because the link controls work out their heights from their texts.
 * The width and height recorded there then feed the sizing handlers, which hold the window to
 * them. A click on the title closes the dialog and selects the channel, while one on the details
 * opens the map and leaves the dialog open.
 */
#include "ui/conversation/emergency/CEmergencyDlg.h"

#include "app/controller/CEmergencyData.h"
#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/OpenUrl.h"
#include "history/CLocationHistoryItem.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/emergency/EmergencyDialogParts.h"
#include "ui/kit/dialogs/SizingLimits.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 1061;
constexpr int kTimeLine = 1245;
constexpr int kDetails = 1028;

}  // namespace

// The record must not be null, as set-up dereferences it.
CEmergencyDlg::CEmergencyDlg(CClient* client, HWND iconSource, std::shared_ptr<CEmergencyData> emergency)
    : CSmallIconDlg<410>(conversation::kEmergencyIconIndex, client, iconSource), m_emergency(std::move(emergency)) {}

bool CEmergencyDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    using Map = MessageMap<CEmergencyDlg>;
    // Built on the first message and shared by every instance; the object itself is passed to
    // Process on each call.
    static const Map map = {
        Map::OnMessage(UM_LINK_ACTIVATED, &CEmergencyDlg::OnLinkClicked),
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CEmergencyDlg::OnCtlColorStatic),
        Map::OnMessage(WM_SIZING, &CEmergencyDlg::OnSizing),
        Map::OnMessage(WM_GETMINMAXINFO, &CEmergencyDlg::OnGetMinMaxInfo),
        Map::OnCommand(IDOK, &CEmergencyDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CEmergencyDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CEmergencyDlg::OnInitDialog() {
    conversation::LoadEmergencyIcons(IconStrip());
    ApplyTexts();
    AttachLinks();
    RECT client;
    GetClientRect(&client);
    // The title's top before any layout serves as the margin for the whole dialog, so it is read
    // before Layout moves the title.
    const int m = conversation::ClientRectOf(GetDlgItem(kTitle), m_hWnd).top;
    // A client rectangle starts at 0, so its right edge is the client width. This is the least
    // client width, without the frame.
    m_minimumWidth = client.right;
    SetIconPosition(m, m);
    // Layout returns the client height. AdjustWindowRectEx then grows the rectangle by the frame
    // and caption, which can make left and top negative, so the outer size is taken as a
    // difference.
    RECT window{0, 0, client.right, Layout(m, client.right)};
    AdjustWindowRectEx(&window, GetStyle(), false, GetExStyle());
    m_height = window.bottom - window.top;
    SetWindowPos(nullptr, 0, 0, window.right - window.left, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AnchorControls();
    return GetDlgItem(IDOK);
}

// An empty caption or button text leaves what the control already shows; the three lines are set
// in any case.
void CEmergencyDlg::ApplyTexts() {
    const conversation::EmergencyDialogTexts texts(Client());
    if (const std::wstring caption = texts.Alert("caption"); !caption.empty()) {
        SetWindowText(caption);
    }
    if (const std::wstring ack = texts.Alert("ack"); !ack.empty()) {
        SetDlgItemText(IDOK, ack);
    }
    const conversation::EmergencyTexts shown = texts.Of(*m_emergency);
    SetDlgItemText(kTitle, shown.title);
    SetDlgItemText(kTimeLine, shown.timeLine);
    SetDlgItemText(kDetails, shown.details);
}

void CEmergencyDlg::AttachLinks() {
    for (const int id : {kTitle, kTimeLine, kDetails}) {
        MakeLinkStatic(GetDlgItem(id));
    }
    // OnLinkClicked acts on these two links only, so the time line gets no notify target.
    for (const int id : {kTitle, kDetails}) {
        SendDlgItemMessage(id, LSM_SETNOTIFYTARGET, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

// With m = 10, an icon 32 wide and a client width of 300, the gap is 5, the texts start at 52 and
// are 238 wide, which leaves the margin free on the right.
int CEmergencyDlg::Layout(int m, int clientWidth) {
    const int gap = m / 2;
    const int left = m + IconStrip().GetFrameWidth() + m;
    const int width = clientWidth - m - left;
    int row = m;
    const CWindow title = GetDlgItem(kTitle);
    // The bold font is set before PlaceLink asks for the height, which depends on it.
    title.SetFont(BoldFont());
    row = conversation::PlaceLink(title, left, row, width, 100) + gap;
    row = conversation::PlaceLink(GetDlgItem(kTimeLine), left, row, width, 100) + gap;
    const CWindow details = GetDlgItem(kDetails);
    // Margins and border come before the measuring below, so that the link can count them in its
    // size.
    conversation::FrameDetails(details, gap);
    row = conversation::PlaceFittedLink(details, left, row, width, 1000) + gap;
    const RECT ok = conversation::ClientRectOf(GetDlgItem(IDOK), m_hWnd);
    // The button keeps its size and ends at the right margin.
    GetDlgItem(IDOK).MoveWindow(clientWidth - m - (ok.right - ok.left), row, ok.right - ok.left, ok.bottom - ok.top);
    return row + (ok.bottom - ok.top) + m;
}

// The title and the time line stretch with the width and the details in both directions. OK
// follows the far side with both edges, so it moves with the bottom right corner at a fixed size.
void CEmergencyDlg::AnchorControls() {
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kTitle, kTimeLine}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    for (const int id : {kDetails, IDOK}) {
        const HWND control = GetDlgItem(id);
        positioner.SetHorizontalAnchor(control,
                                       id == IDOK ? CControlPositioner::kFollowFar : CControlPositioner::kFollowNear,
                                       CControlPositioner::kFollowFar);
        positioner.SetVerticalAnchor(control,
                                     id == IDOK ? CControlPositioner::kFollowFar : CControlPositioner::kFollowNear,
                                     CControlPositioner::kFollowFar);
    }
}

// A channel of the list is selected in the contacts window while signed in; a record rebuilt without a channel only
// closes the dialog.
void CEmergencyDlg::SelectChannel() {
    const auto& channel = m_emergency->GetChannel();
    if (!channel || !Client()) {
        return;
    }
    // Only a multi-user channel needs the sign-in and has the history view closed first; any other
    // goes straight to ActivateContact.
    if (channel->IsMultiUser()) {
        if (!Client()->IsSignedIn()) {
            return;
        }
        Client()->CloseHistoryView();
    }
    Client()->ActivateContact(channel);
}

// Adds the current frame width to the least client width. With a least width of 300 and a window
// of 416 around a client area of 400, the result is 316, however wide the window is at the moment.
int CEmergencyDlg::WindowMinimumWidth() const {
    RECT window;
    RECT client;
    GetWindowRect(&window);
    GetClientRect(&client);
    return m_minimumWidth + (window.right - window.left) - client.right;
}

LRESULT CEmergencyDlg::OnLinkClicked(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto from = reinterpret_cast<HWND>(lParam);
    if (from == GetDlgItem(kTitle)) {
        // SelectChannel still reads the record and the client after the dialog has been ended, so
        // the object must outlive this handler.
        EndDialog(IDOK);
        SelectChannel();
    } else if (from == GetDlgItem(kDetails)) {
        conversation::OpenMapLink(Client(), *m_emergency);
    } else {
        handled = false;
    }
    return 0;
}

LRESULT CEmergencyDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kDetails)) {
        handled = false;
        return 0;
    }
    // A system colour brush belongs to the system and must not be deleted by whoever receives it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
}

LRESULT CEmergencyDlg::OnSizing(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    RECT window;
    GetWindowRect(&window);
    // lParam points to the rectangle being dragged, which is corrected in place; wParam tells
    // which edge or corner the user holds.
    kit::KeepHeightAndMinimumWidth(*reinterpret_cast<RECT*>(lParam), window, WindowMinimumWidth(),
                                   static_cast<UINT>(wParam));
    return 1;
}

// On a display the window manager learns the same limits from the size hints.
LRESULT CEmergencyDlg::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // The message can arrive while the window is still being created. Until set-up has recorded a
    // height, there are no limits to give.
    if (m_height == 0) {
        handled = false;
        return 0;
    }
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = {WindowMinimumWidth(), m_height};
    // Equal least and greatest heights fix the height; the greatest width stays as the system
    // filled it in.
    info->ptMaxTrackSize.y = m_height;
    return 0;
}

LRESULT CEmergencyDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    // The command's id becomes the dialog's result, so IDOK and IDCANCEL reach the caller
    // unchanged.
    EndDialog(id);
    return 0;
}
