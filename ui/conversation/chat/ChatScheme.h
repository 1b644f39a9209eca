#pragma once

#include <string_view>

namespace conversation {

// The base address of what the chat page loads from the program (its images and the shared pictures): the page's
// "%RES%". The web view serves the scheme through ResolveChatResource.
inline constexpr std::wstring_view kChatResourceBase = L"talvik-res:///chat";
inline constexpr std::string_view kChatResourceBaseUtf8 = "talvik-res:///chat";

}  // namespace conversation
