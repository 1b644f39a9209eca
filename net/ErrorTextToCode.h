#pragma once

#include <string_view>

// The result code of a server's error text, compared without regard to ASCII case: "success" 0, "no permission" 25,
// "not found" 22, "invalid username" 4, any other text or none 1.
int ErrorTextToCode(std::string_view text);
