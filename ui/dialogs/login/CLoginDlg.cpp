/*
 * Builds the sign-in panel and passes state between its controls and the copies other threads
 * read. OnInitDialog records the thread and the window handle, on which OnUiThread and Exists
 * rest, so a fill before it has no effect. Off the UI thread, credentials go through the
 * dispatcher, while the signing-in and error states are posted as window messages from any thread.
 * The getters take the lock and read copies without touching a control. OnDestroy clears the
 * handle under that same lock.
 */
#include "ui/dialogs/login/CLoginDlg.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/SystemInfo.h"
#include "foundation/TextTables.h"
#include "net/CServers.h"
#include "platform/gdi/Colour.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/login/LoginDlgIds.h"
#include "ui/dialogs/login/SignInNames.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;
using namespace logindlg;

namespace {

constexpr DWORD kPostBudget = 500;
// Bounds what the user can type into the name and password boxes; text set by the program is not
// cut to it.
constexpr int kMaxInput = 64;

}  // namespace

CLoginDlg::CLoginDlg(const Services& services)
    : m_client(services.client), m_ui(services.uiThread), m_portableMode(services.portableMode) {}

CLoginDlg::~CLoginDlg() {
    // Done here because the object is still a CLoginDlg: WM_DESTROY reaches OnDestroy through the
    // virtual ProcessWindowMessage, which a base destructor could no longer call in this class.
    if (m_hWnd) {
        DestroyWindow();
    }
}

HWND CLoginDlg::Create(HWND parent) {
    return m_template.IsValid() ? CreateIndirect(m_template.Get(), parent) : nullptr;
}

SIZE CLoginDlg::GetInitialSize() {
    return {m_initialClient.right - m_initialClient.left, m_initialClient.bottom - m_initialClient.top};
}

SIZE CLoginDlg::GetMinimumSize() {
    return GetInitialSize();
}

void CLoginDlg::FocusDefaultControl() {
    if (IsWindowVisible()) {
        // The focus moves later, when OnFocus handles this message; it tests visibility again,
        // since the panel may be hidden by then.
        PostMessage(WM_APP);
    }
}

bool CLoginDlg::PreTranslateMessage(MSG& message) {
    // True means the dialog manager has used the message (Tab, Enter, arrows), and the caller must
    // not dispatch it again.
    return Exists() && IsDialogMessage(m_hWnd, &message);
}

void CLoginDlg::Show(bool show) {
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CLoginDlg::Refresh() {
    if (!IsWindowVisible()) {
        return;
    }
    Invalidate();
    UpdateWindow();
    // Goes through the direct children. SWP_FRAMECHANGED makes each recompute and redraw its
    // frame, which invalidating the client area alone would leave as it was.
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        InvalidateRect(child, nullptr, true);
        plat::UpdateWindow(child);
        plat::SetWindowPos(child, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CLoginDlg::UpdateTexts() {
    const auto language = m_client ? m_client->GetLanguage() : nullptr;
    if (!language) {
        return;
    }
    const auto login = language->GetSection("login");
    m_signInText = login->GetText("sign_in");
    m_cancelText = language->GetSection("buttons")->GetText("cancel");
    language->ApplyDialogTexts(m_hWnd, LNG::tables::loginDialog, *login);
    // Comes after the table's texts, because this button reads Cancel during a sign-in and must
    // keep the caption of the current state.
    SetDlgItemText(kSignIn, m_signingIn ? m_cancelText : m_signInText);
    if (m_signingIn) {
        Invalidate();
    }
    // The message is looked up again from the kept code, and the call also sets the enabled state
    // of the inputs anew.
    ShowError(m_errorCode, m_retryPending);
    m_signingInCaption = login->GetText("signing_in");
    m_captionRect = {-1, -1, -1, -1};
}

void CLoginDlg::SetCredentials(const std::wstring& userName, const std::wstring& passwordDigest,
                               const std::set<std::wstring>& savedUsers) {
    // With no window the fill is dropped and the copies stay unchanged; the same happens off the
    // UI thread when there is no dispatcher.
    if (!Exists()) {
        return;
    }
    if (OnUiThread()) {
        FillCredentials(userName, passwordDigest, savedUsers);
    } else if (m_ui) {
        // The strings and the set are captured by value, since the caller's references may be gone
        // when the fill runs.
        m_ui->PostFor(m_window, "sign-in credentials",
                      [this, userName, passwordDigest, savedUsers] { FillCredentials(userName, passwordDigest, savedUsers); });
    }
}

void CLoginDlg::FillCredentials(const std::wstring& userName, const std::wstring& passwordDigest,
                                const std::set<std::wstring>& savedUsers) {
    bool remembered = false;
    {
        // The lock covers the digest alone. KeepCopies below takes the same non-recursive mutex,
        // so holding it to the end would deadlock.
        const std::lock_guard guard(m_lock);
        m_digest = passwordDigest;
        remembered = !m_digest.empty();
    }
    FillUserList(dialogs::NamesForFill(userName, savedUsers));
    const CWindow combo = GetDlgItem(kUserName);
    combo.SetWindowText(userName);
    // A start of 0 with an end of -1 selects the whole name.
    combo.SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    KeepCopies(userName);
    WritePasswordBox(remembered ? kPlaceholder : L"");
    // Marks the box as showing no typed text, so that focusing it empties it and leaving it brings
    // the placeholder back.
    m_passwordEdited = false;
}

void CLoginDlg::FillUserList(const std::vector<std::wstring>& names) {
    const CWindow combo = GetDlgItem(kUserName);
    // This clears the combo's edit text as well as its list, so callers must set the user name
    // again afterwards.
    combo.SendMessage(CB_RESETCONTENT);
    for (const std::wstring& name : names) {
        combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

std::vector<std::wstring> CLoginDlg::ListedNames() const {
    const CWindow combo = GetDlgItem(kUserName);
    std::vector<std::wstring> names;
    const auto count = static_cast<int>(combo.SendMessage(CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        const auto length = combo.SendMessage(CB_GETLBTEXTLEN, i);
        // Skips empty entries and the negative value the control returns on an error.
        if (length <= 0) {
            continue;
        }
        // The length excludes the terminator that CB_GETLBTEXT writes: a name of 4 characters gets
        // a buffer of 5, which is then cut back to 4.
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        combo.SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
        name.resize(static_cast<std::size_t>(length));
        names.push_back(name);
    }
    return names;
}

void CLoginDlg::KeepCopies(const std::wstring& userName) {
    // The combo is read before the lock is taken, so other threads wait for two assignments and
    // not for window messages. The set drops duplicate names.
    const std::vector<std::wstring> listed = ListedNames();
    const std::lock_guard guard(m_lock);
    m_userName = userName;
    m_savedUsers = std::set<std::wstring>(listed.begin(), listed.end());
}

void CLoginDlg::SetSigningIn(bool signingIn, bool keepInputsDisabled) {
    // Nothing changes yet: IsSigningIn reports the new state only after OnSetSigningIn has handled
    // the message on the UI thread.
    PostMessageRetry(m_window, UM_SET_SIGNING_IN, signingIn, keepInputsDisabled, kPostBudget);
}

void CLoginDlg::SetError(int code, bool retryPending) {
    PostMessageRetry(m_window, UM_SET_ERROR, static_cast<WPARAM>(code), retryPending, kPostBudget);
}

std::wstring CLoginDlg::GetUserName() {
    const std::lock_guard guard(m_lock);
    // Tested under the lock because OnDestroy clears the handle under it; once the window is gone,
    // the name is empty.
    return Exists() ? m_userName : std::wstring();
}

std::wstring CLoginDlg::GetPasswordDigest() {
    const std::lock_guard guard(m_lock);
    return m_digest;
}

std::set<std::wstring> CLoginDlg::GetSavedUsers() {
    const std::lock_guard guard(m_lock);
    return Exists() ? m_savedUsers : std::set<std::wstring>();
}

bool CLoginDlg::CanSignIn() {
    if (!Exists()) {
        return false;
    }
    const std::lock_guard guard(m_lock);
    // The digest stands in for the password: an emptied box stores an empty digest, which makes
    // this false.
    return !m_userName.empty() && !m_digest.empty();
}

void CLoginDlg::SetStartupOptions(bool autoSignIn, bool startWithWindows) {
    // Setting a check this way sends no click notification, so OnAutoSignIn and
    // OnStartWithComputer do not write the options back to the client.
    CheckDlgButton(m_hWnd, kAutoSignIn, autoSignIn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kStartWithComputer, startWithWindows ? BST_CHECKED : BST_UNCHECKED);
}

bool CLoginDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                     DWORD mapId) {
    using Map = MessageMap<CLoginDlg>;
    // Built once and shared by every panel; the instance is passed to Process. The user name is
    // mapped without a code, so its handler receives every notification of the combo and sorts
    // them itself.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CLoginDlg::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CLoginDlg::OnDestroy),
        Map::OnMessage(WM_SIZE, &CLoginDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CLoginDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CLoginDlg::OnEraseBackground),
        Map::OnMessage(WM_SYSCOLORCHANGE, &CLoginDlg::OnSysColorChange),
        Map::OnMessage(WM_TIMER, &CLoginDlg::OnTimer),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CLoginDlg::OnCtlColorStatic),
        Map::OnMessage(UM_LINK_ACTIVATED, &CLoginDlg::OnLinkClicked),
        Map::OnMessage(UM_SET_ERROR, &CLoginDlg::OnSetError),
        Map::OnMessage(UM_SET_SIGNING_IN, &CLoginDlg::OnSetSigningIn),
        Map::OnMessage(WM_APP, &CLoginDlg::OnFocus),
        Map::OnCommand(kUserName, &CLoginDlg::OnUserNameChange),
        Map::OnCommand(kPassword, EN_SETFOCUS, &CLoginDlg::OnPasswordFocus),
        Map::OnCommand(kPassword, EN_CHANGE, &CLoginDlg::OnPasswordChange),
        Map::OnCommand(kPassword, EN_KILLFOCUS, &CLoginDlg::OnPasswordLeft),
        Map::OnCommand(kAutoSignIn, &CLoginDlg::OnAutoSignIn),
        Map::OnCommand(kStartWithComputer, &CLoginDlg::OnStartWithComputer),
        Map::OnCommand(kSignIn, &CLoginDlg::OnSignIn),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CLoginDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    // Recorded first, since both decide whether a call from outside is accepted and whether it may
    // touch the controls directly.
    m_uiThread = std::this_thread::get_id();
    m_window = m_hWnd;
    const auto language = m_client ? m_client->GetLanguage() : nullptr;
    if (language) {
        language->ReplaceNameInDialogTexts(m_hWnd, LNG::tables::loginDialog);
    }
    for (const int link : {kForgotPassword, kErrorBox}) {
        MakeLinkStatic(GetDlgItem(link));
        SendDlgItemMessage(link, LSM_SETNOTFOCUSABLE, 0, 0);
    }
    if (IsRunningOnWine()) {
        ModifyStyle(WS_CLIPCHILDREN, 0);
    }
    if (m_portableMode) {
        // Hiding alone would leave the check box reachable by its keyboard mnemonic, so it is
        // disabled too.
        GetDlgItem(kStartWithComputer).EnableWindow(false);
        GetDlgItem(kStartWithComputer).ShowWindow(SW_HIDE);
    }
    LoadAnimation();
    const int margin = ChildRect(m_hWnd, kUserNameLabel).left;
    m_positioner.SetMargins(margin, 0, margin, margin);
    m_focusToRestore = nullptr;
    // Must precede the gap and PlaceNetworkName, which measure from its bottom edge;
    // GetInitialSize and GetMinimumSize also answer from it and give 0 by 0 until now.
    GetClientRect(&m_initialClient);
    SendDlgItemMessage(kUserName, CB_LIMITTEXT, kMaxInput);
    SendDlgItemMessage(kPassword, EM_LIMITTEXT, kMaxInput);
    SendDlgItemMessage(kErrorBox, LSM_SETMARGINS, 4, 2);
    SendDlgItemMessage(kErrorBox, LSM_SETBORDER, 1);
    const RECT box = ChildRect(m_hWnd, kErrorBox);
    const HWND button = GetDlgItem(kSignIn);
    // The space from the error box down to the sign-in button, or to the client's bottom without a
    // button: a box ending at 200 and a button starting at 207 give 7.
    m_inputsGap = (button ? ChildRect(m_hWnd, kSignIn).top : m_initialClient.bottom) - box.bottom;
    PlaceNetworkName();
    ShowError(0, false);
    m_positioner.Attach(m_hWnd);
    for (const int id : {kNetworkLabel, kNetworkName}) {
        m_positioner.SetVerticalAnchor(GetDlgItem(id), CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
    const auto servers = m_client ? m_client->GetServers() : nullptr;
    SetDlgItemText(kNetworkName, servers ? servers->GetNetworkTitle() : L"");
    UpdateTexts();
    // Brings the copies into line with the controls, so that the getters answer correctly before
    // any fill or typing.
    KeepCopies(GetDlgItemText(kUserName));
    return 1;
}

void CLoginDlg::PlaceNetworkName() {
    const RECT name = ChildRect(m_hWnd, kNetworkName);
    const RECT label = ChildRect(m_hWnd, kNetworkLabel);
    const int nameHeight = name.bottom - name.top;
    // Stacks upwards from the bottom: with a client height of 300 and both controls 14 high, the
    // name starts at 300 - 6 - 14 = 280 and the label at 280 - 4 - 14 = 262.
    const int nameTop = m_initialClient.bottom - 6 - nameHeight;
    GetDlgItem(kNetworkName).MoveWindow(0, nameTop, name.right - name.left, nameHeight);
    const int labelHeight = label.bottom - label.top;
    GetDlgItem(kNetworkLabel).MoveWindow(0, nameTop - 4 - labelHeight, label.right - label.left, labelHeight);
}

LRESULT CLoginDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    KillTimer(kAnimationTimer);
    {
        // A getter holding the lock finishes with the window still counted as present; later ones
        // see it gone.
        const std::lock_guard guard(m_lock);
        m_window = nullptr;
    }
    handled = false;
    return 0;
}

LRESULT CLoginDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    m_captionRect = {-1, -1, -1, -1};
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    // Follows the positioner, so that the error box is laid out among controls already at their
    // new places.
    LayoutErrorBox();
    return 0;
}
