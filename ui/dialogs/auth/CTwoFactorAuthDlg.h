#pragma once

#include <memory>
#include <string>

#include "foundation/CSection.h"
#include "platform/ui/Cursor.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

// Asks for the six-digit code the service sent to the user's e-mail address when a sign-in needs one, and lets the
// user ask for a new code. Run modally by the main window, which sends the code after OK and hands it the result of
// every sign-in that ends meanwhile (NotifySignInResult). Used on the UI thread.
class CTwoFactorAuthDlg : public CSmallIconDlg<467> {
public:
    static constexpr plat::UINT UM_SIGNIN_RESULT = plat::WM_USER + 42;

    // `emailAddress` (UTF-8) replaces the one known when not empty.
    CTwoFactorAuthDlg(CClient* client, plat::HWND iconSource, int resultCode, const std::string& emailAddress);

    // Sends the result of a sign-in attempt; nothing without the window.
    void NotifySignInResult(int code);
    // The accepted code in UTF-8 after an IDOK: empty asks for a sign-in without one.
    const std::string& GetCode() const { return m_code; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;
    bool OnPaintDialog(plat::HDC) override { return true; }

private:
    void ReadTexts();
    void AttachLinks();
    // Places the controls row by row from the margin m; the client height that follows.
    int Layout(int m, int right);
    void AnchorControls();
    void ShowStatus(const std::wstring& text);
    std::wstring Text(const std::shared_ptr<LNG::CSection>& section, const char* key) const;

    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSetCursor(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 0; }
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSizing(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnSignInResult(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);

    plat::HCURSOR m_waitCursor = nullptr;
    int m_minimumWidth = 200;
    std::string m_code;
    int m_resultCode;
    std::wstring m_caption;
    std::wstring m_okText;
    std::wstring m_title;
    std::wstring m_resendText;
    std::wstring m_balloonTitle;
    std::wstring m_balloonEmpty;
    std::wstring m_balloonInvalid;
    std::wstring m_sentText;
    std::wstring m_notSentText;
    std::wstring m_invalidCodeText;
    bool m_resendInProgress = false;
};
