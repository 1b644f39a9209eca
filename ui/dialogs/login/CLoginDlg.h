#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/dialogs/login/CLoginDlgBase.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/drawing/CAnimation.h"

class CClient;
namespace kit {
class UiThread;
}

// The sign-in panel the main window shows in its client area while the user is signed out. It holds no session
// logic: its actions go to the controller, which drives it back through CLoginDlgBase.
//
// The password is kept only as the digest of what was typed, made on the UI thread at every change of the box; the
// box shows ten "0"s for a remembered one and is emptied when focused. Other threads read the digest, the user
// name and the saved names from copies the UI thread keeps under the panel's lock, and their fills go through the
// UI-thread dispatcher: a thread waiting for the UI thread (a network thread at a sign-out's end) never waits for
// the window.
class CLoginDlg : public plat::CDialogImpl<CLoginDlg>, public CLoginDlgBase {
public:
    static constexpr plat::UINT UM_SET_ERROR = plat::WM_USER + 100;
    static constexpr plat::UINT UM_SET_SIGNING_IN = plat::WM_USER + 101;

    struct Services {
        CClient* client = nullptr;
        kit::UiThread* uiThread = nullptr;
        // Portable mode: no start-up entry is offered.
        bool portableMode = false;
    };

    explicit CLoginDlg(const Services& services);
    // Destroys the window, on the thread that made it.
    ~CLoginDlg() override;
    CLoginDlg(const CLoginDlg&) = delete;
    CLoginDlg& operator=(const CLoginDlg&) = delete;

    // Made as a child panel of `parent`; null when it could not be made.
    plat::HWND Create(plat::HWND parent);

    plat::SIZE GetInitialSize() override;
    plat::SIZE GetMinimumSize() override;
    void FocusDefaultControl() override;
    plat::HWND GetHwnd() override { return m_hWnd; }
    bool PreTranslateMessage(plat::MSG& message) override;
    void Show(bool show) override;
    void Refresh() override;
    void UpdateTexts() override;

    void SetCredentials(const std::wstring& userName, const std::wstring& passwordDigest,
                        const std::set<std::wstring>& savedUsers) override;
    void SetSigningIn(bool signingIn, bool keepInputsDisabled) override;
    std::wstring GetUserName() override;
    std::wstring GetPasswordDigest() override;
    std::set<std::wstring> GetSavedUsers() override;
    void SetError(int code, bool retryPending) override;
    bool CanSignIn() override;
    bool IsSigningIn() override { return m_signingIn; }
    void SetStartupOptions(bool autoSignIn, bool startWithWindows) override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    bool Exists() const { return m_window.load() != nullptr; }
    void FillCredentials(const std::wstring& userName, const std::wstring& passwordDigest,
                         const std::set<std::wstring>& savedUsers);
    void FillUserList(const std::vector<std::wstring>& names);
    std::vector<std::wstring> ListedNames() const;
    // Takes the user name and the listed names as the copies other threads read.
    void KeepCopies(const std::wstring& userName);
    void WritePasswordBox(const std::wstring& text);
    void StoreDigestOfBox();
    void SignInClicked();
    void ShowError(int code, bool retryPending);
    void LayoutErrorBox();
    void LoadAnimation();
    plat::RECT AnimationRect() const;
    void PlaceNetworkName();
    void Paint(plat::HDC dc);
    void PaintProgress(plat::HDC dc);

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnSysColorChange(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnSetError(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnSetSigningIn(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnFocus(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnUserNameChange(plat::WORD code, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPasswordFocus(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPasswordChange(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPasswordLeft(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnAutoSignIn(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnStartWithComputer(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnSignIn(plat::WORD, plat::WORD, plat::HWND, bool&);

    CDlgTemplate<115> m_template;
    CClient* m_client;
    kit::UiThread* m_ui;
    bool m_portableMode;
    std::thread::id m_uiThread;
    std::atomic<plat::HWND> m_window{nullptr};
    CControlPositioner m_positioner;
    int m_inputsGap = 5;
    plat::RECT m_initialClient{0, 0, 0, 0};
    bool m_passwordEdited = false;
    bool m_settingText = false;
    plat::HWND m_focusToRestore = nullptr;
    std::atomic<bool> m_signingIn{false};
    bool m_retryPending = false;
    int m_errorCode = 0;
    std::wstring m_errorText;
    std::wstring m_signingInCaption;
    plat::RECT m_captionRect{-1, -1, -1, -1};
    CAnimation m_animation;
    std::wstring m_cancelText;
    std::wstring m_signInText;

    // What other threads read, written by the UI thread.
    mutable std::mutex m_lock;
    std::wstring m_digest;
    std::wstring m_userName;
    std::set<std::wstring> m_savedUsers;
};
