/*
 * Turns the user's actions in the sign-in panel into stored copies and client calls, and applies
 * the posted error and signing-in states to the controls. Typing refreshes the name or digest copy
 * first and then tells the client, which can thus read the new value. One flag separates a typed
 * password from the placeholder, another marks the program's own writes to the box. The sign-in
 * button starts or cancels depending on the signing-in state.
 */
#include "client/CClient.h"
#include "foundation/HexMd5.h"
#include "foundation/OpenUrl.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/login/LoginDlgIds.h"
#include "ui/dialogs/login/SignInNames.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;
using namespace logindlg;

namespace logindlg {

RECT ChildRect(HWND dialog, int id) {
    RECT rect{0, 0, 0, 0};
    // A control that does not exist gives the zero rectangle, so callers can measure without a
    // test of their own.
    const HWND control = GetDlgItem(dialog, id);
    if (!control) {
        return rect;
    }
    GetWindowRect(control, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace logindlg

void CLoginDlg::WritePasswordBox(const std::wstring& text) {
    // Setting the text sends EN_CHANGE before the call returns. The flag makes OnPasswordChange
    // ignore it; otherwise the placeholder would be hashed over the remembered digest.
    m_settingText = true;
    SetDlgItemText(kPassword, text);
    m_settingText = false;
}

// The box's text lives only in the control; what leaves it is its digest (an empty box gives none).
void CLoginDlg::StoreDigestOfBox() {
    const std::string typed = WideToUtf8(GetDlgItemText(kPassword));
    const std::wstring digest = typed.empty() ? std::wstring() : Utf8ToWide(Md5Hex(typed.data(), typed.size()));
    const std::lock_guard guard(m_lock);
    m_digest = digest;
}

LRESULT CLoginDlg::OnUserNameChange(WORD code, WORD, HWND, bool& handled) {
    if (code == CBN_SELCHANGE) {
        // At this notification the edit part still holds the old text, so the chosen name is taken
        // from the list by its index.
        const CWindow combo = GetDlgItem(kUserName);
        const auto selected = combo.SendMessage(CB_GETCURSEL);
        const std::vector<std::wstring> listed = ListedNames();
        if (selected >= 0 && static_cast<std::size_t>(selected) < listed.size()) {
            KeepCopies(listed[static_cast<std::size_t>(selected)]);
        }
        return 0;
    }
    if (code != CBN_EDITCHANGE) {
        handled = false;
        return 0;
    }
    // Here the edit part already holds the new text and can be read directly.
    KeepCopies(GetDlgItemText(kUserName));
    if (m_client) {
        m_client->OnSignInDialogChanged(0);
    }
    return 0;
}

// A remembered password is never shown or edited in place: focusing the box empties it.
LRESULT CLoginDlg::OnPasswordFocus(WORD, WORD, HWND, bool&) {
    if (!m_passwordEdited) {
        WritePasswordBox(L"");
    }
    return 0;
}

LRESULT CLoginDlg::OnPasswordChange(WORD, WORD, HWND, bool&) {
    if (m_settingText) {
        return 0;
    }
    // From the first keystroke the box's content counts, even when emptied: typing one character
    // and deleting it leaves an empty digest, and the remembered password is gone.
    m_passwordEdited = true;
    StoreDigestOfBox();
    if (m_client) {
        m_client->OnSignInDialogChanged(0);
    }
    return 0;
}

LRESULT CLoginDlg::OnPasswordLeft(WORD, WORD, HWND, bool&) {
    // Leaving the box untouched restores what focusing it removed; the digest was kept all along,
    // so it tells whether the placeholder is due.
    if (!m_passwordEdited) {
        WritePasswordBox(GetPasswordDigest().empty() ? L"" : kPlaceholder);
    }
    if (m_client) {
        m_client->OnSignInDialogChanged(0);
    }
    return 0;
}

LRESULT CLoginDlg::OnAutoSignIn(WORD, WORD, HWND, bool&) {
    if (m_client) {
        m_client->SetAutoLogin(IsDlgButtonChecked(m_hWnd, kAutoSignIn) == BST_CHECKED);
    }
    return 0;
}

LRESULT CLoginDlg::OnStartWithComputer(WORD, WORD, HWND, bool&) {
    if (m_client) {
        m_client->SetAutostart(IsDlgButtonChecked(m_hWnd, kStartWithComputer) == BST_CHECKED);
    }
    return 0;
}

LRESULT CLoginDlg::OnSignIn(WORD, WORD, HWND, bool&) {
    SignInClicked();
    return 0;
}

void CLoginDlg::SignInClicked() {
    if (!m_client) {
        return;
    }
    // While a sign-in runs the same button is Cancel, and a click goes no further than this.
    if (m_signingIn) {
        m_client->CancelSignIn();
        return;
    }
    const std::wstring userName = GetDlgItemText(kUserName);
    // Taken from the stored copy and not from the box, which may be showing the placeholder.
    const std::wstring digest = GetPasswordDigest();
    const CWindow combo = GetDlgItem(kUserName);
    // Saved now because refilling the list clears the edit text and its selection. The low word is
    // the start and the high word the end, and both are put back below.
    const LRESULT selection = combo.SendMessage(CB_GETEDITSEL);
    FillUserList(dialogs::NamesForSignIn(userName, ListedNames()));
    combo.SetWindowText(userName);
    combo.SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(LOWORD(selection), HIWORD(selection)));
    // Runs after the refill, so the saved names other threads read match the new list.
    KeepCopies(userName);
    // A pending reconnect is called off before the new attempt starts.
    m_client->CancelReconnect();
    m_client->SignIn(userName, digest);
}

// Link targets come from the controller's texts and the configuration: they open only through OpenUrl.
LRESULT CLoginDlg::OnLinkClicked(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const auto from = reinterpret_cast<HWND>(lParam);
    if (from == GetDlgItem(kForgotPassword)) {
        if (m_client) {
            OpenUrl(m_client->GetForgotPasswordLink());
        }
        return 0;
    }
    const auto* target = reinterpret_cast<const wchar_t*>(wParam);
    if (from != GetDlgItem(kErrorBox) || !target) {
        return 0;
    }
    // This target is a command and not an address: it is the link that stops the reconnect,
    // matched without regard to case.
    if (IsEqualNoCase(target, L"cancel")) {
        if (m_client) {
            m_client->CancelReconnect();
        }
        return 0;
    }
    OpenUrl(target);
    return 0;
}

LRESULT CLoginDlg::OnSetError(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // Both values are kept so that UpdateTexts can show the same error again after a change of
    // language.
    m_errorCode = static_cast<int>(wParam);
    m_retryPending = lParam != 0;
    ShowError(m_errorCode, m_retryPending);
    return 0;
}

void CLoginDlg::ShowError(int code, bool retryPending) {
    m_errorText = code != 0 && m_client ? m_client->GetErrorText(code) : std::wstring();
    // The inputs are open only with neither a retry pending nor a sign-in running. OnSetSigningIn
    // sets the same two controls, so whichever ran last decides.
    const bool inputs = !retryPending && !m_signingIn;
    GetDlgItem(kUserName).EnableWindow(inputs);
    GetDlgItem(kPassword).EnableWindow(inputs);
    if (retryPending && m_client) {
        const std::wstring countdown = m_client->GetErrorText(kReconnectCountdown);
        // Joins what there is: error "A" and countdown "B" give "A", a line break and "B"; if
        // either is empty, the other stands alone.
        m_errorText = m_errorText.empty() ? countdown : countdown.empty() ? m_errorText : m_errorText + L"\n" + countdown;
    }
    const CWindow box = GetDlgItem(kErrorBox);
    if (!m_errorText.empty()) {
        box.SetWindowText(m_errorText);
        LayoutErrorBox();
        box.ShowWindow(SW_SHOW);
        return;
    }
    // The focus moves on before the box is hidden, or keystrokes would keep going to an invisible
    // control.
    if (GetFocus() == box) {
        plat::SetFocus(GetNextDlgTabItem(m_hWnd, box, false));
    }
    box.ShowWindow(SW_HIDE);
}

LRESULT CLoginDlg::OnSetSigningIn(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const bool signingIn = wParam != 0;
    const bool keepDisabled = lParam != 0;
    m_signingIn = signingIn;
    SetDlgItemText(kSignIn, signingIn ? m_cancelText : m_signInText);
    if (m_client) {
        m_client->UpdateActiveView();
    }
    // Read before the inputs are disabled below, while it still names the control the user was in.
    const HWND focus = GetFocus();
    // Only the first start remembers a control, so a repeated one cannot overwrite it. The
    // grandparent test covers the edit field inside the combo, which is not a direct child of the
    // panel.
    if (signingIn && !m_focusToRestore && focus &&
        (plat::GetParent(focus) == m_hWnd || plat::GetParent(plat::GetParent(focus)) == m_hWnd)) {
        m_focusToRestore = focus;
    }
    // Stays usable throughout, since it is the way to cancel.
    GetDlgItem(kSignIn).EnableWindow(true);
    if (signingIn || keepDisabled) {
        SendDlgItemMessage(kUserName, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        SendDlgItemMessage(kPassword, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    }
    const bool inputs = !signingIn && !keepDisabled;
    GetDlgItem(kUserName).EnableWindow(inputs);
    GetDlgItem(kPassword).EnableWindow(inputs);
    if (!signingIn) {
        // Posted after the inputs have their new state, because OnFocus restores the focus only to
        // an enabled control.
        PostMessage(WM_APP);
    } else if (GetAncestor(m_hWnd, GA_ROOT) == GetForegroundWindow()) {
        plat::SetFocus(focus ? focus : GetDlgItem(kSignIn).m_hWnd);
    }
    Invalidate(true);
    if (signingIn) {
        // A repeated start resets the timer of this id and does not add a second one.
        SetTimer(kAnimationTimer, kAnimationMs);
    } else {
        KillTimer(kAnimationTimer);
    }
    return 0;
}

LRESULT CLoginDlg::OnFocus(UINT, WPARAM, LPARAM, bool&) {
    const HWND foreground = GetForegroundWindow();
    // The user may have switched windows since the message was posted; the focus is then left
    // alone. Having no foreground window at all does not prevent the move.
    if (!IsWindowVisible() || (foreground && foreground != GetAncestor(m_hWnd, GA_ROOT))) {
        return 0;
    }
    // A remembered control that is still disabled is not forgotten: the focus goes to the first
    // tab stop for now, and a later message tries again.
    if (m_focusToRestore && plat::IsWindow(m_focusToRestore) && plat::IsWindowEnabled(m_focusToRestore)) {
        plat::SetFocus(m_focusToRestore);
        m_focusToRestore = nullptr;
        return 0;
    }
    plat::SetFocus(GetNextDlgTabItem(m_hWnd, nullptr, false));
    return 0;
}
