/*
 * Looks up a page title in the client's language and fills in the product name.
 */
#include "ui/kit/wizards/PageTitles.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextEdit.h"
#include "net/CServers.h"

namespace WIZARDS {

std::wstring LocalisedTitle(CClient* client, const char* section, const char* subsection) {
    const auto language = client ? client->GetLanguage() : nullptr;
    auto texts = language ? language->GetSection(section) : nullptr;
    // A missing subsection yields an empty title, not the section's own.
    if (texts && subsection) {
        texts = texts->GetSection(subsection);
    }
    if (!texts) {
        return {};
    }
    // `client` cannot be null here, because `texts` was reached through it.
    const auto servers = client->GetServers();
    return ReplaceAll(texts->GetText("title"), L"%name%", servers ? servers->GetShortName() : std::wstring());
}

}  // namespace WIZARDS
