/*
 * Lists the client's active emergencies in a modal dialog and records whether the user chose to
 * leave them. Set-up turns the manager's current emergencies into rows, then places heading, rows
 * and buttons from top to bottom, each step starting from the bottom the one before returned, and
 * sizes the window to the result. Clicks and colour requests arrive with a control's handle, and
 * RowOf finds the row it belongs to. The leave flag outlives the closing of the dialog, so the
 * caller can read it from the object afterwards.
 */
#include "ui/conversation/emergency/CEmergencyListDlg.h"

#include <string>

#include "app/controller/CEmergencyData.h"
#include "app/controller/CEmergencyManager.h"
#include "client/CClient.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/WindowPos.h"
#include "ui/conversation/emergency/EmergencyDialogParts.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 1061;
constexpr int kDescription = 1028;

// Replaces the first "$1" only: "$1 active" with a count of 3 becomes "3 active". A text without
// the mark comes back unchanged.
std::wstring WithCount(std::wstring text, std::size_t count) {
    if (const auto at = text.find(L"$1"); at != std::wstring::npos) {
        text.replace(at, 2, std::to_wstring(count));
    }
    return text;
}

}  // namespace

CEmergencyListDlg::CEmergencyListDlg(CClient* client, HWND iconSource)
    : CSmallIconDlg<411>(conversation::kEmergencyIconIndex, client, iconSource) {}

bool CEmergencyListDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    using Map = MessageMap<CEmergencyListDlg>;
    static const Map map = {
        Map::OnMessage(UM_LINK_ACTIVATED, &CEmergencyListDlg::OnLinkClicked),
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CEmergencyListDlg::OnCtlColorStatic),
        Map::OnMessage(WM_TIMER, &CEmergencyListDlg::OnTimer),
        Map::OnCommand(IDOK, &CEmergencyListDlg::OnEnd),
        Map::OnCommand(kLeave, &CEmergencyListDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CEmergencyListDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CEmergencyListDlg::OnInitDialog() {
    conversation::LoadEmergencyIcons(IconStrip());
    const conversation::EmergencyDialogTexts texts(Client());
    if (const std::wstring caption = texts.List("caption"); !caption.empty()) {
        SetWindowText(caption);
    }
    // Stay carries the id IDOK and Leave its own id. An empty text leaves the button's present
    // one.
    for (const auto& [id, key] : {std::pair{IDOK, "st"}, std::pair{kLeave, "lv"}}) {
        if (const std::wstring text = texts.List(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
    const auto manager = Client() ? Client()->GetEmergencyManager() : nullptr;
    // Without a client or a manager the loop runs over an empty list, and the dialog shows just
    // its heading and buttons.
    for (const auto& emergency : manager ? manager->GetActiveEmergencies() : CEmergencyManager::EmergencyList()) {
        // Held by pointer, so each row with its link controls stays at one address while the
        // vector grows.
        m_rows.push_back(std::make_unique<CListedEmergency>(emergency));
    }
    for (const int id : {kTitle, kDescription}) {
        MakeLinkStatic(GetDlgItem(id));
    }
    RECT client;
    GetClientRect(&client);
    // The title's top before any layout is the margin, so it is read before PlaceHeading moves the
    // title.
    const int m = conversation::ClientRectOf(GetDlgItem(kTitle), m_hWnd).top;
    const int gap = m / 2;
    const int heading = PlaceHeading(m, client.right, m_rows.size());
    const int rows = PlaceRows(heading + 2 * gap, gap, client.right);
    // Without rows the buttons go below the heading itself, not below the place where rows would
    // have begun. With a gap of 5 and a heading that ends at 40, rows would start at 50, but the
    // buttons then count from 40 and land at 55.
    RECT window{0, 0, client.right, PlaceButtons(m_rows.empty() ? heading : rows, gap, client.right - m)};
    AdjustWindowRectEx(&window, GetStyle(), false, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AnchorControls();
    return GetDlgItem(IDOK);
}

int CEmergencyListDlg::PlaceHeading(int m, int clientWidth, std::size_t count) {
    const conversation::EmergencyDialogTexts texts(Client());
    const CWindow title = GetDlgItem(kTitle);
    title.SetFont(BoldFont());
    // Doubling the percent signs keeps a text from the language from being read as link markup.
    title.SetWindowText(conversation::LiteralLinkText(texts.List("title")));
    const CWindow description = GetDlgItem(kDescription);
    // The count goes in first, then the whole sentence is made literal.
    description.SetWindowText(conversation::LiteralLinkText(WithCount(texts.List("desc"), count)));
    const int width = clientWidth - 2 * m;
    const int bottom = conversation::PlaceLink(title, m, m, width, 100);
    return conversation::PlaceLink(description, m, bottom + m / 2, width, 100);
}

// Create's result already includes one gap below the details, so with the two added here a row
// starts three gaps below the details of the one before. The result leaves out those two after the
// last row.
int CEmergencyListDlg::PlaceRows(int top, int gap, int clientWidth) {
    const conversation::EmergencyDialogTexts texts(Client());
    CListedEmergency::Place place{top, gap, IconStrip().GetFrameWidth(), clientWidth, BoldFont(), GetFont()};
    int bottom = top;
    for (const auto& row : m_rows) {
        bottom = row->Create(m_hWnd, texts.Of(*row->GetEmergency()), place);
        place.top = bottom + 2 * gap;
    }
    return bottom;
}

// Works from the right edge inwards: with right = 290, a gap of 5, Leave 80 wide and Stay 70 wide,
// Leave starts at 210 and Stay at 130. Both buttons take the height of Leave, so they line up.
int CEmergencyListDlg::PlaceButtons(int top, int gap, int right) {
    const RECT leave = conversation::ClientRectOf(GetDlgItem(kLeave), m_hWnd);
    const RECT stay = conversation::ClientRectOf(GetDlgItem(IDOK), m_hWnd);
    const int row = top + 3 * gap;
    const int leaveWidth = leave.right - leave.left;
    const int stayWidth = stay.right - stay.left;
    const int height = leave.bottom - leave.top;
    GetDlgItem(kLeave).MoveWindow(right - leaveWidth, row, leaveWidth, height);
    GetDlgItem(IDOK).MoveWindow(right - leaveWidth - 2 * gap - stayWidth, row, stayWidth, height);
    return row + height + 2 * gap;
}

// The heading lines stretch with the width, while both buttons move with the bottom right corner
// at a fixed size.
void CEmergencyListDlg::AnchorControls() {
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kTitle, kDescription}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    for (const int id : {IDOK, kLeave}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
        positioner.SetVerticalAnchor(GetDlgItem(id), CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
}

// The rows' icons are not controls of their own, so they have to be drawn at every paint, at the
// positions the rows stored when they were created.
bool CEmergencyListDlg::OnPaintDialog(HDC dc) {
    for (const auto& row : m_rows) {
        const POINT at = row->GetIconPosition();
        IconStrip().DrawFrame(dc, conversation::kEmergencyIconIndex, at.x, at.y, 255);
    }
    return true;
}

// Looks among the title links or the details links, as `title` says. A null control matches no
// row, and a time line is found by neither search. The row stays owned by m_rows.
const CListedEmergency* CEmergencyListDlg::RowOf(HWND control, bool title) const {
    for (const auto& row : m_rows) {
        if (title ? row->IsTitle(control) : row->IsDetails(control)) {
            return row.get();
        }
    }
    return nullptr;
}

LRESULT CEmergencyListDlg::OnLinkClicked(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto from = reinterpret_cast<HWND>(lParam);
    if (const auto* row = RowOf(from, true)) {
        // The row and its emergency are still used after the dialog has been ended, so m_rows must
        // not be cleared on the way out.
        EndDialog(IDOK);
        if (const auto& channel = row->GetEmergency()->GetChannel(); channel && Client()) {
            Client()->ActivateContact(channel);
        }
    } else if (const auto* located = RowOf(from, false)) {
        conversation::OpenMapLink(Client(), *located->GetEmergency());
    } else {
        handled = false;
    }
    return 0;
}

LRESULT CEmergencyListDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // Only the details of a row get the tooltip background; other controls are passed on.
    if (!RowOf(reinterpret_cast<HWND>(lParam), false)) {
        handled = false;
        return 0;
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
}

LRESULT CEmergencyListDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    // Once set, the flag stays set. A click on a title ends the dialog without coming through
    // here, so it never counts as leaving.
    m_left = m_left || id == kLeave;
    EndDialog(id);
    return 0;
}
