#pragma once

#include <optional>
#include <string>

namespace dialogs {

// What the code box's text asks for: a code to send, or a new sign-in without one (six "0"s). A code is exactly six
// ASCII digits: text set into the box past its digits-only typing ("+12345", "12a456") is no code.
struct TwoFactorEntry {
    std::string code;  // empty: sign in again without a code
};

std::optional<TwoFactorEntry> ReadTwoFactorCode(const std::wstring& text);

// The e-mail address the service sends codes to, shared by every two-factor dialog of the process: an empty one
// keeps the one known. Any thread.
void RememberTwoFactorAddress(const std::string& address);
std::string TwoFactorAddress();

}  // namespace dialogs
