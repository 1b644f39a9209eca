#pragma once

#include <string>

class CEmergencyData;
class CucooClock;

namespace BUDDY_ {
class CBuddyList;
}

namespace conversation {

// The language's texts of an emergency ("inc_emerg"); empty unless a language file gives them.
struct EmergencyWording {
    // The time line of an emergency with neither call alert nor location.
    std::wstring noTimestamp;
    // The details of an emergency without a location.
    std::wstring noLocation;
    // Before the time the item was sent, when it arrived much later.
    std::wstring started;
};

// The three texts of one emergency in the link control's markup, which both emergency dialogs show.
struct EmergencyTexts {
    // Who raised it, and the channel as the link "Channel" when the record has one.
    std::wstring title;
    std::wstring timeLine;
    // The location's place and its map link, or the wording without a location.
    std::wstring details;
};

// The link target of the title's channel.
inline constexpr const wchar_t* kChannelTarget = L"Channel";

// Every "%" of a text doubled, so that a text from others shows as typed and makes no link.
std::wstring LiteralLinkText(const std::wstring& text);

// `contacts` (may be null) gives the author's display name; `mapService` the map links' service.
EmergencyTexts MakeEmergencyTexts(const CEmergencyData& emergency, BUDDY_::CBuddyList* contacts,
                                  const CucooClock& clock, const EmergencyWording& wording,
                                  const std::wstring& mapService);

}  // namespace conversation
