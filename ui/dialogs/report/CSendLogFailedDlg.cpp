/*
 * Shows where the undelivered report lies and acts on the links in its description. A mail that
 * cannot be started and one reported as failed later both end in CopyAddress, which fills the
 * clipboard and shows a balloon that a timer hides again. The tooltip is created before the texts
 * are applied, because ApplyTexts also gives the balloon its text. m_tool points into m_toolText,
 * so the two have to change together, and the handlers test m_toolTip because creation may fail or
 * removal may already have happened.
 */
#include "ui/dialogs/report/CSendLogFailedDlg.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/MailTo.h"
#include "foundation/OpenFolder.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/Themes.h"
#include "platform/toolkit/controls/ToolTipControl.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/dialogs/report/FailedReportText.h"
#include "ui/kit/dialogs/MessageFit.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 1061;
constexpr int kDescription = 1028;
constexpr int kBellIcon = 13;
constexpr int kHeightBound = 500;
constexpr UINT_PTR kBalloonTimer = 1;
constexpr UINT kBalloonMs = 5000;
constexpr int kBelowPointer = 20;
constexpr std::size_t kFirstToolText = 100;

}  // namespace

CSendLogFailedDlg::CSendLogFailedDlg(CClient* client, HWND iconSource, std::wstring reportPath)
    : CSmallIconDlg<404>(kBellIcon, client, iconSource), m_reportPath(std::move(reportPath)) {}

bool CSendLogFailedDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    using Map = MessageMap<CSendLogFailedDlg>;
    // The link entry stands ahead of the chained base map so that this dialog's own targets are
    // tried first; for others OnLinkClicked clears `handled` and leaves the message to the base.
    static const Map map = {
        Map::OnMessage(UM_LINK_ACTIVATED, &CSendLogFailedDlg::OnLinkClicked),
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnMessage(WM_TIMER, &CSendLogFailedDlg::OnTimer),
        Map::OnMessage(UM_MAIL_FAILED, &CSendLogFailedDlg::OnMailFailed),
        Map::OnCommand(IDOK, &CSendLogFailedDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CSendLogFailedDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CSendLogFailedDlg::OnInitDialog() {
    LoadBrandingIcons(GetDlgItem(kTitle));
    CreateToolTip();
    // The control becomes a link control before ApplyTexts gives it text with link markup. The
    // layout comes last, when the final texts and the bold font are in place.
    MakeLinkStatic(GetDlgItem(kDescription));
    ApplyTexts();
    const int corner[] = {IDOK, IDCANCEL};
    kit::LayOutMessageDialog(m_hWnd, Positioner(), {kTitle, kDescription, corner, {}, kHeightBound, true});
    return nullptr;
}

// The tool gets its text with the dialog's texts; until then its buffer holds empty characters.
void CSendLogFailedDlg::CreateToolTip() {
    detail::RegisterToolTipClass();
    DWORD style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON;
    // The visual style flag is added only while theming is active.
    if (IsThemeActive()) {
        style |= TTS_USEVISUALSTYLE;
    }
    m_toolTip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", style, 0, 0, 0, 0, m_hWnd, 0, nullptr);
    if (!m_toolTip) {
        return;
    }
    m_toolText.assign(kFirstToolText, L'\0');
    // TTF_TRACK means the balloon appears on TTM_TRACKACTIVATE and not by hovering;
    // TTF_TRANSPARENT passes mouse messages on to the window beneath. The window handle and uId 0
    // together identify the tool in later messages.
    m_tool.uFlags = TTF_SUBCLASS | TTF_TRACK | TTF_TRANSPARENT;
    m_tool.hwnd = m_hWnd;
    m_tool.uId = 0;
    m_tool.rect = {0, 0, 0, 0};
    m_tool.lpszText = m_toolText.data();
    // Setting a maximum width lets a long text wrap at 300 pixels; without one the tooltip keeps
    // it on one line.
    plat::SendMessage(m_toolTip, TTM_SETMAXTIPWIDTH, 0, 300);
    plat::SendMessage(m_toolTip, TTM_ACTIVATE, 1, 0);
    plat::SendMessage(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_tool));
}

// Assigning may move the buffer, so the pointer in m_tool is taken again before the control is
// told. A text of six characters fills seven places, the last being the terminating zero. The
// buffer is updated even when there is no tooltip window.
void CSendLogFailedDlg::SetToolText(const std::wstring& text) {
    m_toolText.assign(text.begin(), text.end());
    m_toolText.push_back(L'\0');
    m_tool.lpszText = m_toolText.data();
    if (m_toolTip) {
        plat::SendMessage(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&m_tool));
    }
}

void CSendLogFailedDlg::ApplyTexts() {
    const dialogs::SectionTexts texts(Client(), "send_log_failed");
    const dialogs::SectionTexts buttons(Client(), "buttons");
    SetToolText(texts("copied"));
    const std::wstring title = texts("title");
    SetWindowText(title.empty() ? Caption() : title);
    if (const std::wstring caption = texts("caption"); !caption.empty()) {
        SetDlgItemText(kTitle, caption);
    }
    GetDlgItem(kTitle).SetFont(BoldFont());
    SetDlgItemText(kDescription,
                   dialogs::FailedReportDescription(texts("description"), SupportAddress(), m_reportPath));
    if (const std::wstring retry = buttons("retry"); !retry.empty()) {
        SetDlgItemText(IDOK, retry);
    }
    if (const std::wstring close = buttons("close"); !close.empty()) {
        SetDlgItemText(IDCANCEL, close);
    }
}

// Empty when there is no client or no customization; callers pass the empty string on as it is.
std::wstring CSendLogFailedDlg::SupportAddress() const {
    const auto customization = Client() ? Client()->GetCustomization() : nullptr;
    return customization ? customization->GetSupportAddress() : std::wstring();
}

// Both folder links open the copy's folder: the file manager is not asked to select the file.
LRESULT CSendLogFailedDlg::OnLinkClicked(UINT, WPARAM wParam, LPARAM, bool& handled) {
    const auto* target = reinterpret_cast<const wchar_t*>(wParam);
    // A null target becomes an empty string, matches no link name and is left to the base map.
    const std::wstring link = target ? target : L"";
    if (link == L"file" || link == L"documents") {
        OpenLocalFolder(dialogs::ReportFolder(m_reportPath));
    } else if (link == L"email") {
        WriteToSupport();
    } else {
        handled = false;
    }
    return 0;
}

// The mail program's answer comes from its thread as a message, which is lost with the window once the dialog is gone.
void CSendLogFailedDlg::WriteToSupport() {
    const HWND dialog = m_hWnd;
    // The callback captures the window handle and not `this`, so a late answer from the other
    // thread never touches the dialog object. A false return copies the address at once; a later
    // failure takes the same path through OnMailFailed.
    if (!StartMailTo(SupportAddress(), [dialog] { plat::PostMessage(dialog, UM_MAIL_FAILED, 0, 0); })) {
        CopyAddress();
    }
}

LRESULT CSendLogFailedDlg::OnMailFailed(UINT, WPARAM, LPARAM, bool&) {
    CopyAddress();
    return 0;
}

// The address on the clipboard, and the balloon that says so 20 pixels below the pointer for five seconds; nothing
// when the clipboard is held elsewhere.
void CSendLogFailedDlg::CopyAddress() {
    if (!PutClipboardText(m_hWnd, SupportAddress())) {
        return;
    }
    if (m_toolTip) {
        const POINT pointer = GetCursorPos();
        // The position is set before activation so that the balloon does not first appear at an
        // old place. With the pointer at (640, 400) it is tracked at (640, 420), in screen
        // coordinates.
        plat::SendMessage(m_toolTip, TTM_TRACKPOSITION, 0, MAKELPARAM(pointer.x, pointer.y + kBelowPointer));
        plat::SendMessage(m_toolTip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LPARAM>(&m_tool));
    }
    // Setting a timer with the same id restarts it, so copying again while the balloon is up gives
    // it another full five seconds.
    SetTimer(kBalloonTimer, kBalloonMs);
}

LRESULT CSendLogFailedDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool&) {
    if (m_toolTip) {
        plat::SendMessage(m_toolTip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LPARAM>(&m_tool));
    }
    // Windows timers repeat, so this one is stopped on its first tick.
    KillTimer(wParam);
    return 0;
}

// The button's id becomes the dialog's result, which tells a retry from a close. The tooltip is
// removed here and again in OnDestroyDialog, which also covers a window destroyed without a button
// press.
LRESULT CSendLogFailedDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    EndDialog(id);
    RemoveToolTip();
    return 0;
}

void CSendLogFailedDlg::OnDestroyDialog() {
    RemoveToolTip();
}

// May be called repeatedly, as the handle is cleared at the end. The balloon is hidden and its
// tool deleted while m_tool and its text are still valid, and only then is the window destroyed. A
// balloon tick that arrives afterwards finds no handle and sends nothing.
void CSendLogFailedDlg::RemoveToolTip() {
    if (!m_toolTip) {
        return;
    }
    const auto tool = reinterpret_cast<LPARAM>(&m_tool);
    plat::SendMessage(m_toolTip, TTM_TRACKACTIVATE, 0, tool);
    plat::SendMessage(m_toolTip, TTM_ACTIVATE, 0, 0);
    plat::SendMessage(m_toolTip, TTM_DELTOOLW, 0, tool);
    plat::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
}
