/*
 * Builds the title and second line of a recents row from its latest message. Normal mode adds a
 * preview to the title when there is a partner; compact mode leaves the title alone.
 */
#include "ui/contacts/rows/RecentRowTexts.h"

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CItem.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryItem.h"

namespace contactsui {
namespace {

constexpr const wchar_t* kSendingNow = L"Sending now...";

// Voice messages and pictures have no text of their own; the partner's pending call alert may stand in.
std::wstring Preview(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                     const RecentTextSources& sources) {
    std::wstring preview =
        message.IsAudio() || message.IsImage() ? std::wstring() : message.GetDisplayText(sources.clock, false, true);
    // An alert is looked up only when the message gave no text, so it never replaces a real
    // preview.
    if (preview.empty() && sources.alerts) {
        if (const auto alert = sources.alerts->FindByContact(partner)) {
            preview = alert->GetText();
        }
    }
    return preview;
}

}  // namespace

RecentRowTexts BuildRecentRowTexts(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                                   const RecentTextSources& sources) {
    RecentRowTexts texts;
    texts.title = message.GetTitle(sources.names);
    if (!sources.compact && partner) {
        if (const std::wstring preview = Preview(message, partner, sources); !preview.empty()) {
            // A title "Team" with the preview "hello" becomes "Team: hello " with a closing space,
            // which is added without a preview too.
            texts.title += L": " + preview;
        }
        texts.title += L" ";
    }
    // While the connection is pending, this text replaces the elapsed time.
    if (partner && partner->IsOutgoingRecipient() && partner->IsConnectPending()) {
        texts.second = kSendingNow;
    } else {
        texts.second = sources.clock.FormatElapsedSince(message.GetTime(), sources.compact);
    }
    return texts;
}

}  // namespace contactsui
