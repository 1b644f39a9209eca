/*
 * Asks for the sign-in code and shows how the sign-in stands while the box is open. OnInitDialog
 * reads the texts, arranges the controls from the top down and sizes the window to match. A valid
 * code is stored and ends the dialog with IDOK; the code itself is not sent from here. The resend
 * link does start a sign-in, and its outcome comes back through NotifySignInResult as a window
 * message. m_resendInProgress connects the two: it blocks a second request, keeps the wait cursor
 * and decides how the next result is worded.
 */
#include "ui/dialogs/auth/CTwoFactorAuthDlg.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkLocation.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/dialogs/auth/TwoFactorCode.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/dialogs/SizingLimits.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 1476;
constexpr int kCodeBox = 1477;
constexpr int kResendLink = 1478;
constexpr int kStatusLine = 1479;
constexpr int kCodeIncorrect = 43;
constexpr int kCodeRequired = 42;
constexpr int kBellIcon = 13;

}  // namespace

CTwoFactorAuthDlg::CTwoFactorAuthDlg(CClient* client, HWND iconSource, int resultCode, const std::string& emailAddress)
    : CSmallIconDlg<467>(kBellIcon, client, iconSource), m_resultCode(resultCode) {
    // The address is kept outside the dialog; Layout fetches it again for the title.
    dialogs::RememberTwoFactorAddress(emailAddress);
}

void CTwoFactorAuthDlg::NotifySignInResult(int code) {
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        // SendMessage runs the handler on the window's own thread and waits for its reply. The
        // object's address goes along so that the handler can tell a message meant for this
        // dialog. Without a window the result is dropped.
        SendMessage(UM_SIGNIN_RESULT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(this));
    }
}

bool CTwoFactorAuthDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    using Map = MessageMap<CTwoFactorAuthDlg>;
    // The link message stands before the base's map so that the resend link is caught here;
    // OnLinkClicked passes other links on.
    static const Map map = {
        Map::OnMessage(UM_LINK_ACTIVATED, &CTwoFactorAuthDlg::OnLinkClicked),
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnMessage(WM_SETCURSOR, &CTwoFactorAuthDlg::OnSetCursor),
        Map::OnCommand(IDOK, &CTwoFactorAuthDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CTwoFactorAuthDlg::OnCancel),
        Map::OnMessage(WM_TIMER, &CTwoFactorAuthDlg::OnTimer),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CTwoFactorAuthDlg::OnCtlColorStatic),
        Map::OnMessage(WM_SIZING, &CTwoFactorAuthDlg::OnSizing),
        Map::OnMessage(UM_SIGNIN_RESULT, &CTwoFactorAuthDlg::OnSignInResult),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

std::wstring CTwoFactorAuthDlg::Text(const std::shared_ptr<LNG::CSection>& section, const char* key) const {
    // A missing section gives an empty text, so callers need no null checks of their own.
    return section ? section->GetText(key) : std::wstring();
}

void CTwoFactorAuthDlg::ReadTexts() {
    const auto language = Client() ? Client()->GetLanguage() : nullptr;
    const auto texts = language ? language->GetSection("auth_dlg") : nullptr;
    m_caption = Text(texts, "caption");
    m_title = Text(texts, "title");
    m_resendText = Text(texts, "resend");
    m_sentText = Text(texts, "sent");
    m_notSentText = Text(texts, "not_sent");
    m_invalidCodeText = Text(texts, "invalid_code");
    m_balloonTitle = Text(texts, "balloon_title");
    m_balloonEmpty = Text(texts, "balloon_empty");
    m_balloonInvalid = Text(texts, "balloon_invalid");
    m_okText = Text(language ? language->GetSection("buttons") : nullptr, "ok");
}

HWND CTwoFactorAuthDlg::OnInitDialog() {
    ReadTexts();
    // An empty text leaves what the template says, here and for the OK button.
    if (!m_caption.empty()) {
        SetWindowText(m_caption);
    }
    if (!m_okText.empty()) {
        SetDlgItemText(IDOK, m_okText);
    }
    RECT client;
    GetClientRect(&client);
    // The title's distance from the top edge in the template serves as the margin around and
    // between all controls.
    const int m = kit::RectInParent(GetDlgItem(kTitle), m_hWnd).top;
    // Taken before any resizing; OnSizing holds the client area to at least this width.
    m_minimumWidth = client.right;
    // Comes before Layout, which asks the resend link for its width with a link-control message.
    AttachLinks();
    const int height = Layout(m, client.right - m);
    RECT window{0, 0, client.right, height};
    // Turns the client height that Layout needs into a window size with the frame and caption
    // added; the client width stays as it was.
    AdjustWindowRectEx(&window, GetStyle(), false, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AnchorControls();
    return GetDlgItem(kCodeBox);
}

void CTwoFactorAuthDlg::AttachLinks() {
    for (const int id : {kResendLink, kStatusLine}) {
        MakeLinkStatic(GetDlgItem(id));
        SendDlgItemMessage(id, LSM_SETMARGINS, 2, 2);
        SendDlgItemMessage(id, LSM_SETVALIGN, 0, kit::kAlignMiddle);
    }
    SendDlgItemMessage(kResendLink, LSM_SETNOTFOCUSABLE, 0, 0);
    SendDlgItemMessage(kStatusLine, LSM_SETBORDER, 1, 0);
    SendDlgItemMessage(kStatusLine, LSM_SETHALIGN, 0, kit::kAlignCentre);
}

// Places the controls in rows from top to bottom and returns the client height they need. With a
// margin of 10, a title 32 high and an OK button 24 high, the code box starts at 52, the status
// line at 86 and the last row at 120, and the result is 154.
int CTwoFactorAuthDlg::Layout(int m, int right) {
    const RECT ok = kit::RectInParent(GetDlgItem(IDOK), m_hWnd);
    const int okWidth = ok.right - ok.left;
    const int okHeight = ok.bottom - ok.top;
    const int width = right - m;

    const CWindow title = GetDlgItem(kTitle);
    std::wstring text = m_title;
    if (const auto at = text.find(L"%email%"); at != std::wstring::npos) {
        // Seven is the length of "%email%"; only the first occurrence is replaced.
        text.replace(at, 7, Utf8ToWide(dialogs::TwoFactorAddress()));
    }
    title.SetWindowText(text);
    title.SetFont(BoldFont());
    const RECT titleRect = kit::RectInParent(title, m_hWnd);
    title.MoveWindow(m, m, width, titleRect.bottom - titleRect.top);
    int row = m + (titleRect.bottom - titleRect.top) + m;

    // The code box takes the OK button's size and is centred in the row: with 280 available and a
    // button 80 wide it starts 100 to the right of the margin.
    GetDlgItem(kCodeBox).MoveWindow(m + (width - okWidth) / 2, row, okWidth, okHeight);
    row += okHeight + m;

    const CWindow status = GetDlgItem(kStatusLine);
    // An incorrect code has its own wording in this dialog; any other result shows the client's
    // error text, or nothing without a client.
    status.SetWindowText(m_resultCode == kCodeIncorrect ? m_invalidCodeText
                                                        : (Client() ? Client()->GetErrorText(m_resultCode) : L""));
    status.MoveWindow(m, row, width, okHeight);
    row += okHeight + m;

    const CWindow resend = GetDlgItem(kResendLink);
    // Link markup again: the translated text between the first two percent signs, the target
    // "resend" after it.
    resend.SetWindowText(L"%" + m_resendText + L"%resend%");
    // The link is made only as wide as its text, so it does not reach across the row to the OK
    // button.
    const int resendWidth = static_cast<int>(resend.SendMessage(LSM_CALCWIDTH, width, okHeight));
    resend.MoveWindow(m, row, resendWidth, okHeight);
    GetDlgItem(IDOK).MoveWindow(right - okWidth, row, okWidth, okHeight);
    return row + okHeight + m;
}

void CTwoFactorAuthDlg::AnchorControls() {
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kTitle, kCodeBox, kStatusLine}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    // The resend link keeps to the lower left corner and the OK button to the lower right, while
    // the rows above stretch with the width.
    const HWND resend = GetDlgItem(kResendLink);
    positioner.SetHorizontalAnchor(resend, CControlPositioner::kFollowNear, CControlPositioner::kFollowNear);
    positioner.SetVerticalAnchor(resend, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    const HWND ok = GetDlgItem(IDOK);
    positioner.SetHorizontalAnchor(ok, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    positioner.SetVerticalAnchor(ok, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
}

void CTwoFactorAuthDlg::ShowStatus(const std::wstring& text) {
    SetDlgItemText(kStatusLine, text);
    SendDlgItemMessage(kStatusLine, LSM_SETHALIGN, 0, kit::kAlignCentre);
}

LRESULT CTwoFactorAuthDlg::OnLinkClicked(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kResendLink)) {
        handled = false;  // the status line's links open through the base
        return 0;
    }
    // A click during a running request is swallowed, so only one is under way at a time.
    if (m_resendInProgress || !Client()) {
        return 0;
    }
    // Set before the request starts, so that a result arriving at once is already taken as the
    // answer to the resend.
    m_resendInProgress = true;
    if (!m_waitCursor) {
        m_waitCursor = LoadCursor(IDC_WAIT);
    }
    // Shows the wait cursor immediately; WM_SETCURSOR would change it only at the next mouse
    // movement.
    SetCursor(m_waitCursor);
    // An empty code, unlike one the user typed, makes this a request for a new code.
    Client()->SignInWithCode(std::string(), CNetworkLocation());
    return 0;
}

LRESULT CTwoFactorAuthDlg::OnSetCursor(UINT, WPARAM, LPARAM, bool& handled) {
    if (!m_resendInProgress) {
        handled = false;
        return 0;
    }
    SetCursor(m_waitCursor);
    // Nonzero ends the cursor handling, so the control under the mouse does not put its own cursor
    // back.
    return 1;
}

LRESULT CTwoFactorAuthDlg::OnOk(WORD, WORD, HWND, bool&) {
    const std::wstring text = GetDlgItemText(kCodeBox);
    // Text that does not read as a code keeps the dialog open and leaves m_code unchanged.
    if (const auto entry = dialogs::ReadTwoFactorCode(text)) {
        m_code = entry->code;
        EndDialog(IDOK);
        return 0;
    }
    const HWND box = GetDlgItem(kCodeBox);
    plat::SetFocus(box);
    EDITBALLOONTIP balloon;
    balloon.pszTitle = m_balloonTitle.c_str();
    // Only a truly empty box gets the "empty" wording; blanks alone count as text. The pointers
    // refer to members, which outlive the call.
    balloon.pszText = text.empty() ? m_balloonEmpty.c_str() : m_balloonInvalid.c_str();
    balloon.ttiIcon = TTI_ERROR;
    plat::SendMessage(box, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&balloon));
    return 0;
}

LRESULT CTwoFactorAuthDlg::OnCancel(WORD, WORD, HWND, bool&) {
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CTwoFactorAuthDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kStatusLine)) {
        handled = false;
        return 0;
    }
    // The tooltip background sets the status line apart. A system colour brush belongs to the
    // system and must not be deleted.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
}

// The height stays; the width may grow, and the client area never becomes narrower than it was made.
LRESULT CTwoFactorAuthDlg::OnSizing(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    RECT window;
    RECT client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The limit is for the whole window, so the frame is added: a window 316 wide with a client
    // width of 300 has 16 of frame, and a minimum of 300 becomes 316.
    kit::KeepHeightAndMinimumWidth(*rect, window, m_minimumWidth + (window.right - window.left) - client.right,
                                   static_cast<UINT>(wParam));
    return 1;
}

LRESULT CTwoFactorAuthDlg::OnSignInResult(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // Lets a sender on another thread go on at once, before the dialog is updated or ended.
    ReplyMessage(0);
    if (lParam != reinterpret_cast<LPARAM>(this)) {
        return 0;
    }
    m_resultCode = static_cast<int>(wParam);
    std::wstring status = Client() ? Client()->GetErrorText(m_resultCode) : std::wstring();
    if (m_resultCode == 0) {
        // Signed in already, so no code is needed: the dialog ends with IDCANCEL, since IDOK
        // stands for a code the user entered.
        EndDialog(IDCANCEL);
        return 0;
    }
    if (m_resendInProgress) {
        // After a resend, "code required" (42) is the good outcome, as the server is waiting for
        // the new code; any other failure means that it was not sent.
        status = m_resultCode == kCodeRequired ? m_sentText : m_notSentText;
    }
    // Cleared only after the wording was chosen from it; from here on the link works again and the
    // normal cursor returns.
    m_resendInProgress = false;
    ShowStatus(status);
    return 0;
}
