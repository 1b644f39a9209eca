/*
 * Composes the title, time line and details of an emergency as link markup, in which "%" sets off
 * a link's text and target and a doubled "%" stands for the sign itself. Names, wording and
 * display texts therefore pass through LiteralLinkText before they are joined with the markup.
 * Missing parts of the record are replaced by wording or left out, so an incomplete emergency
 * still gives three lines.
 */
#include "ui/conversation/emergency/EmergencyTexts.h"

#include <cstdint>
#include <memory>

#include "app/controller/CEmergencyData.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CLocationHistoryItem.h"

namespace conversation {
namespace {

// An item that arrives more than two minutes after it was sent tells when it was sent; in units of 100 ns.
constexpr std::uint64_t kLateArrival = 1200000000ULL;

// Other kinds of item give a zero time, which TimeLine takes as no known sending time.
plat::FILETIME SentTimeOf(const CHistoryItem& item) {
    if (const auto* alert = dynamic_cast<const CCallAlertHistoryItem*>(&item)) {
        return alert->GetSentTime();
    }
    if (const auto* location = dynamic_cast<const CLocationHistoryItem*>(&item)) {
        return location->GetSentTime();
    }
    return {};
}

std::wstring AuthorName(const CEmergencyData& emergency, BUDDY_::CBuddyList* contacts) {
    const std::wstring author = Utf8ToWide(emergency.GetAuthor());
    // The lookup is skipped for an empty author or without contacts; an author who is not found is
    // shown by the name in the record.
    const auto entry = contacts && !author.empty() ? contacts->FindItem(author, true) : nullptr;
    return entry ? entry->GetDisplayName() : author;
}

std::wstring Title(const CEmergencyData& emergency, BUDDY_::CBuddyList* contacts) {
    std::wstring title = LiteralLinkText(AuthorName(emergency, contacts));
    if (const auto& channel = emergency.GetChannel()) {
        // Author "Base" on channel "Ops" gives "Base > %Ops%", then the channel target and a
        // closing "%". Without a channel the title is the author alone.
        title += L" > %" + LiteralLinkText(channel->GetName()) + L"%" + kChannelTarget + L"%";
    }
    return title;
}

std::wstring TimeLine(const CEmergencyData& emergency, const CucooClock& clock, const EmergencyWording& wording) {
    // The call alert has precedence; the location supplies the time only when there is no alert.
    std::shared_ptr<CHistoryItem> item = emergency.GetCallAlert();
    if (!item) {
        item = emergency.GetLocation();
    }
    if (!item) {
        return LiteralLinkText(wording.noTimestamp);
    }
    std::wstring line = LiteralLinkText(item->GetDisplayText(clock, true, true));
    const plat::FILETIME sent = SentTimeOf(*item);
    // An item 121 seconds late gets the addition, one exactly 120 seconds late does not. Adding to
    // the sent time, instead of subtracting it, avoids an unsigned wrap when the item's own time
    // is the earlier one.
    if (sent.value != 0 && item->GetTime().value > sent.value + kLateArrival) {
        line += L" ( " + LiteralLinkText(wording.started) + L" " + clock.FormatElapsedSince(sent, false) + L" )";
    }
    return line;
}

std::wstring Details(const CEmergencyData& emergency, const EmergencyWording& wording, const std::wstring& mapService) {
    const auto location = emergency.GetLocation();
    if (!location) {
        return LiteralLinkText(wording.noLocation);
    }
    const std::wstring link = location->GetMapLink(mapService);
    // The address serves both as the visible text, with its percent signs doubled, and as the
    // target. OpenMapLink asks the location for the address again and does not read it from this
    // markup.
    return LiteralLinkText(location->GetTypeText()) + L"\r\n%" + LiteralLinkText(link) + L"%" + link + L"%";
}

}  // namespace

std::wstring LiteralLinkText(const std::wstring& text) {
    std::wstring literal;
    literal.reserve(text.size());
    for (const wchar_t c : text) {
        // Each percent sign is written twice, so "5%" becomes "5%%"; the reserved size is just a
        // starting point.
        literal += c;
        if (c == L'%') {
            literal += L'%';
        }
    }
    return literal;
}

EmergencyTexts MakeEmergencyTexts(const CEmergencyData& emergency, BUDDY_::CBuddyList* contacts,
                                  const CucooClock& clock, const EmergencyWording& wording,
                                  const std::wstring& mapService) {
    return {Title(emergency, contacts), TimeLine(emergency, clock, wording), Details(emergency, wording, mapService)};
}

}  // namespace conversation
