#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/webview/WebView.h"

class CGallery;
class CHistoryItem;

namespace conversation {

// What the page's scheme reads from: the history's look-up of an item by history id (CHistoryManager::FindItem)
// and the gallery that holds the shared pictures. Either may be missing; then its resources are not found.
struct ChatResourceSources {
    std::function<std::shared_ptr<CHistoryItem>(const std::string& historyId)> findItem;
    const CGallery* gallery = nullptr;
};

// The answer to one request of the page: found or not, with its type and bytes.
struct ChatResourceReply {
    bool found = false;
    std::string contentType;
    std::string bytes;
};

// The answer to the request of `uri` under the page's scheme: the page's images (the PNG resources 900 to 904) and
// the picture of an image item by its history id. Anything else, a path or an id of another kind among them, is not
// found: the page reaches no file but these.
ChatResourceReply ResolveChatResource(std::string_view uri, const ChatResourceSources& sources);

// The chat window's answer to its web view's requests (`plat::WebViewEvents::resource`): ResolveChatResource over
// `sources`.
std::function<std::optional<plat::WebResource>(const std::string& uri)> ChatResourceResolver(
    ChatResourceSources sources);

}  // namespace conversation
