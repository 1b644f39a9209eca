#pragma once

#include <set>
#include <string>

#include "ui/kit/lists/CClientDialog.h"

// The sign-in panel as the controller and the main window drive it. SetSigningIn, SetError, SetCredentials and
// the getters may be called from any thread; the others on the UI thread.
class CLoginDlgBase : public CClientDialog {
public:
    // The user name, the remembered password's digest (empty for none) and the saved names fill the panel; called
    // off the UI thread, the fill is handed to it and the last one wins.
    virtual void SetCredentials(const std::wstring& userName, const std::wstring& passwordDigest,
                                const std::set<std::wstring>& savedUsers) = 0;
    virtual void SetSigningIn(bool signingIn, bool keepInputsDisabled) = 0;
    virtual std::wstring GetUserName() = 0;
    // The MD5 digest of the password's UTF-8 form in 32 lower-case hexadecimal characters; empty for none.
    virtual std::wstring GetPasswordDigest() = 0;
    virtual std::set<std::wstring> GetSavedUsers() = 0;
    // The error of `code` (0: none); with `retryPending` the reconnect count-down line follows it.
    virtual void SetError(int code, bool retryPending) = 0;
    virtual bool CanSignIn() = 0;
    virtual bool IsSigningIn() = 0;
    virtual void SetStartupOptions(bool autoSignIn, bool startWithWindows) = 0;
};
