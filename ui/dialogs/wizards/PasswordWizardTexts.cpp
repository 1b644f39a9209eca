/*
 * Finds a text by going from the client to its language, the wizard's section and the subsection;
 * a null at any of these steps gives an empty string.
 */
#include "ui/dialogs/wizards/PasswordWizardTexts.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"

namespace WIZARDS {

std::wstring PasswordWizardText(CClient* client, const char* subsection, const char* key) {
    const auto language = client ? client->GetLanguage() : nullptr;
    auto texts = language ? language->GetSection(kPasswordSection) : nullptr;
    texts = texts ? texts->GetSection(subsection) : nullptr;
    return texts ? texts->GetText(key) : std::wstring();
}

}  // namespace WIZARDS
