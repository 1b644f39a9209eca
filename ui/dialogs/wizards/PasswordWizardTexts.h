#pragma once

#include <string>

class CClient;

namespace WIZARDS {

// The password wizard's localisation section.
constexpr const char* kPasswordSection = "change_password";

// The text of `key` in the subsection of the password wizard's section; empty when the localisation has none.
std::wstring PasswordWizardText(CClient* client, const char* subsection, const char* key);

}  // namespace WIZARDS
