#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/conversation/chat/ChatRenderContext.h"
#include "ui/conversation/chat/ScriptCall.h"

class CHistoryItem;

namespace conversation {

// The number of messages a page or a request for older ones asks for; a page that came back full offers the link
// that loads older ones.
inline constexpr std::size_t kChatPageSize = 25;

using ChatItems = std::vector<std::shared_ptr<CHistoryItem>>;

// The page template (resource 451) with "%RES%" replaced by the base of the page's scheme, as wide text; prepared
// on the first call, shared by every call after it.
const std::wstring& PrepareTemplate();

// The whole document of a conversation: the template; the link that loads older messages when the page holds
// `kChatPageSize` or more (its text `loadPageText`, the localised "load_page"); every message, oldest first; and the
// closing tags the template leaves out.
std::wstring ComposePage(const std::wstring& pageTemplate, const ChatItems& items, const std::wstring& loadPageText,
                         const ChatRenderContext& context);

// The page call for a request of older messages that gave `items` (oldest first): none removes the link; otherwise
// their HTML goes after the link, which is hidden when they were fewer than a page.
ScriptCall ComposeOlder(const ChatItems& items, const ChatRenderContext& context);

}  // namespace conversation
