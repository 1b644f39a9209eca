#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/conversation/chat/ChatRenderContext.h"

class CHistoryItem;

namespace conversation {

// The HTML of one message of the chat page, appended to `out`: the outer element with its read state and id, then
// the inner part. An unread item other than voice joins the context's shown unread items.
void BuildMessageDiv(const ChatRenderContext& context, std::wstring& out, const std::shared_ptr<CHistoryItem>& item);
// The inner part: the header (receipt icon, author, time) and the body of the item's kind.
void BuildMessageHtml(const ChatRenderContext& context, std::wstring& out, const CHistoryItem& item);
// "ts_inc_icon", "ts_out_icon", "ts_inc_pending_icon" or "ts_out_pending_icon".
std::wstring GetStatusIconClass(const CHistoryItem& item);
// The address under the page's scheme of the picture of an image item.
std::wstring ImageUrl(const CHistoryItem& item);

// Whether a history id may be written into the page's attributes and script strings: letters, digits, "_" and "-".
// The program's ids are such; a row of an older or damaged database may hold anything, and an item with another id
// is shown without the parts that name it.
bool IsPageSafeId(std::string_view historyId);

}  // namespace conversation
