#pragma once

#include <string_view>

namespace session {

// The result code of a refusal text of the "logon_init" reply, compared ignoring case; 7 for any other text.
int LogonInitErrorCode(std::string_view text);
// The result code of a refusal text of the "logon" reply, compared ignoring case; 7 for any other text.
int LogonErrorCode(std::string_view text);

}  // namespace session
