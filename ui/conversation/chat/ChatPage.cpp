/*
 * Builds the HTML of a conversation and the script calls that extend it. The template is prepared
 * once and copied into each page, then messages are appended through the same helper for a first
 * page and for older ones. Both composers compare the item count with kChatPageSize to tell
 * whether more may follow, and both rely on the element id "get_some".
 */
#include "ui/conversation/chat/ChatPage.h"

#include <string_view>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Resources.h"
#include "ui/conversation/chat/ChatScheme.h"
#include "ui/conversation/chat/HtmlText.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace conversation {

namespace {

constexpr int kPageResource = 451;
constexpr std::string_view kResourcePlaceholder = "%RES%";

std::string LoadTemplate() {
    const auto bytes = plat::LoadResourceBytes("HTML", kPageResource);
    std::string page = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // The search resumes behind the inserted base, so inserted text is never scanned again. A
    // missing resource leaves an empty template.
    for (auto at = page.find(kResourcePlaceholder); at != std::string::npos;
         at = page.find(kResourcePlaceholder, at + kChatResourceBaseUtf8.size())) {
        page.replace(at, kResourcePlaceholder.size(), kChatResourceBaseUtf8);
    }
    return page;
}

void AppendMessages(const ChatItems& items, const ChatRenderContext& context, std::wstring& out) {
    for (const auto& item : items) {
        BuildMessageDiv(context, out, item);
    }
}

}  // namespace

const std::wstring& PrepareTemplate() {
    static const std::wstring prepared = Utf8ToWide(LoadTemplate());
    return prepared;
}

std::wstring ComposePage(const std::wstring& pageTemplate, const ChatItems& items, const std::wstring& loadPageText,
                         const ChatRenderContext& context) {
    std::wstring page = pageTemplate;
    // 25 items offer the link, 24 do not.
    if (items.size() >= kChatPageSize) {
        page +=
            L"<div class=\"centering-view\" id=\"get_some\"><a href=\"#\" "
            L"onclick=\"window.external.LoadNextPage();\">";
        // Escaped because the localised text stands inside markup.
        EscapeHtml(loadPageText, page);
        page += L"</a></div>";
    }
    AppendMessages(items, context, page);
    page += L"</body></html>";
    return page;
}

ScriptCall ComposeOlder(const ChatItems& items, const ChatRenderContext& context) {
    // Reached when the previous batch was exactly full and nothing older remained, so its link is
    // still there.
    if (items.empty()) {
        return MakeScriptCall("removeElementById", L"get_some");
    }
    std::wstring html;
    AppendMessages(items, context, html);
    return MakeScriptCall("insertOlderMsgs", std::move(html), items.size() < kChatPageSize ? L"true" : L"false");
}

}  // namespace conversation
