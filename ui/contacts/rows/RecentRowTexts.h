#pragma once

#include <map>
#include <memory>
#include <string>

class CCallAlertQueue;
class CHistoryItem;
class CucooClock;

namespace BUDDY_ {
class CItem;
}

namespace contactsui {

// The two texts of a recents row: its title, the partner's name with the message's preview, and the second line,
// the message's age or what happens now.
struct RecentRowTexts {
    std::wstring title;
    std::wstring second;
};

// What a row's texts are made from besides its message and partner.
struct RecentTextSources {
    const CucooClock& clock;
    // The received call alerts; may be null.
    const CCallAlertQueue* alerts;
    // The contact list's display names, by name.
    const std::map<std::wstring, std::wstring>& names;
    bool compact;
};

// The title is the message's display name and, in normal mode with a partner, ": " and the preview (a text's,
// alert's, location's or channel event's own text, else the partner's pending call alert's text), then a blank.
// The second line reads "Sending now..." while a message to the partner is set up and not yet connected, else
// the message's age (a single unit in compact mode).
RecentRowTexts BuildRecentRowTexts(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                                   const RecentTextSources& sources);

}  // namespace contactsui
