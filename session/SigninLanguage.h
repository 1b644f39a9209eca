#pragma once

#include <string>
#include <string_view>

class CClient;

namespace session {

// The first two characters of the user's language as the sign-in names it, `fallback` while it is empty.
std::string SigninLanguage(CClient* client, std::string_view fallback);

}  // namespace session
