/*
 * Cuts the client's language to two characters, "en-US" to "en"; a missing language object counts
 * as empty and gives the fallback.
 */
#include "session/SigninLanguage.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/vocabulary/TextConvert.h"

namespace session {

std::string SigninLanguage(CClient* client, std::string_view fallback) {
    const auto languages = client->GetLanguage();
    const std::wstring language = languages ? languages->GetLanguage().substr(0, 2) : std::wstring();
    return language.empty() ? std::string(fallback) : WideToUtf8(language);
}

}  // namespace session
