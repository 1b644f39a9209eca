#pragma once

#include "platform/ui/Messages.h"

// The controls of the sign-in panel (template 115) and what the panel's files share.
namespace logindlg {

constexpr int kUserName = 1000;
constexpr int kPassword = 1001;
constexpr int kAutoSignIn = 1003;
constexpr int kStartWithComputer = 1006;
constexpr int kSignIn = 1008;
constexpr int kForgotPassword = 1011;
constexpr int kErrorBox = 1013;
constexpr int kUserNameLabel = 1096;
constexpr int kPasswordLabel = 1098;
constexpr int kNetworkName = 1328;
constexpr int kNetworkLabel = 1329;

constexpr plat::UINT_PTR kAnimationTimer = 1;
constexpr plat::UINT kAnimationMs = 50;
// What the password box shows for a remembered password; never hashed or sent.
constexpr const wchar_t* kPlaceholder = L"0000000000";
// The error code whose text is the reconnect count-down line.
constexpr int kReconnectCountdown = 12;

// The control's rectangle in the dialog's client coordinates; empty for none.
plat::RECT ChildRect(plat::HWND dialog, int id);

}  // namespace logindlg
