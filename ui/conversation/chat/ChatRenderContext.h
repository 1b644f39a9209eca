#pragma once

#include <map>
#include <memory>
#include <string>

class CHistoryItem;
class CLogger;
class CucooClock;

namespace conversation {

// The unread items a page shows, other than voice, by lower-cased history id: the chat window marks them read
// when the user leaves the conversation.
using ShownUnreadItems = std::map<std::string, std::shared_ptr<CHistoryItem>>;

// What the rendering of messages needs of the chat window: the controller's clock for the time texts, the window's
// localised texts, the log, and its set of shown unread items. Used on the UI thread only.
struct ChatRenderContext {
    const CucooClock& clock;
    // The "you" text: the author shown for the user's own messages.
    std::wstring you;
    // The "def_loc_title" text: the title of a location without a place text.
    std::wstring defaultLocationTitle;
    ShownUnreadItems& shownUnread;
    // May be null.
    CLogger* log = nullptr;
};

}  // namespace conversation
