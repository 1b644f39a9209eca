#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "messaging/CMessageManager.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/rows/RowZones.h"

// The zones of a row, taken from the right end of its text right to left; a reserved zone moves the text's end
// without making the zone, so that the names of all rows stay aligned whether or not a row shows its badge.
using contactsui::kZoneGap;
using contactsui::TakeZone;

void CContactDrawing::Layout(const plat::RECT& row, const Item& item, const Item& shownChannel, bool showIndicators,
                             bool full, bool showOutgoing, bool replayShown, bool solo, bool muted,
                             RowLayout& layout) const {
    layout = RowLayout{};
    if (!item) {
        return;
    }
    contactsui::PlaceIconAndText(row, Strip(), m_compact, layout.icon, layout.text);

    // An image's zone, centred in the row; reserving it only moves the text's end.
    const auto take = [&](plat::RECT& zone, CAnimationSource::Slot slot) {
        const CAnimation& image = m_icons.GetAnimation(slot);
        const int height = image.GetFrameHeight();
        TakeZone(layout.text, zone, {image.GetFrameWidth(), height}, contactsui::CentredTop(row, height));
    };
    const auto reserve = [&](CAnimationSource::Slot slot) {
        layout.text.right -= m_icons.GetAnimation(slot).GetFrameWidth() + kZoneGap;
    };
    const bool contactOrMultiUser = item->IsContactItem() || item->IsMultiUser();
    if (showIndicators || full) {
        item->GetNewMessageCount() > 0 ? take(layout.newMessages, CAnimationSource::kNewMessages)
                                       : reserve(CAnimationSource::kNewMessages);
    }
    if (full) {
        replayShown&& contactOrMultiUser ? take(layout.replay, CAnimationSource::kReplay)
                                         : reserve(CAnimationSource::kReplay);
    }
    if (showIndicators || full) {
        const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
        if (buddy && (buddy->GetCrosslink() || buddy->IsShared())) {
            TakeZone(layout.text, layout.logo,
                     {layout.icon.right - layout.icon.left, layout.icon.bottom - layout.icon.top}, layout.icon.top);
        }
    }
    if (solo) {
        take(layout.solo, CAnimationSource::kSolo);
    }
    if (muted) {
        take(layout.muted, CAnimationSource::kMuted);
    }
    if (!full && !showOutgoing) {
        return;
    }
    if (item->IsOutgoingRecipient()) {
        // A recipient waits for its connection while the message is being set up.
        take(layout.outgoing,
             item->IsConnectPending() ? CAnimationSource::kOutgoingSetUp : CAnimationSource::kOutgoingConnected);
    }
    if (full && IncomingShown(item, shownChannel)) {
        take(layout.incoming, CAnimationSource::kIncoming);
    }
}

// In a channel's user list the user now speaking in the channel gets the incoming badge.
bool CContactDrawing::IncomingShown(const Item& item, const Item& shownChannel) const {
    if (item->HasIncomingActivity()) {
        return true;
    }
    if (!shownChannel || !shownChannel->IsMultiUser() || !shownChannel->HasIncomingActivity()) {
        return false;
    }
    const auto messages = m_client.GetMessageManager();
    const std::wstring speaker = messages ? messages->GetAuthorFor(shownChannel) : std::wstring();
    return !speaker.empty() && item->HasName(speaker);
}
