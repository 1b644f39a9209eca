#pragma once

#include <string_view>

// Whether a name is the identifier of an ad-hoc conversation: 35 characters, the first "C" or "c", the second and
// third "#"; the rest is not examined. Such names belong to the ad-hoc list, never to the list's sorted items.
bool IsAdHocConversationId(std::string_view text);
bool IsAdHocConversationId(std::wstring_view text);
