/*
 * Prepares a stored item for playback as an incoming message. The constructor gives it a fresh
 * random id, finds its peer through PeerOf and makes that the recipient, then takes over the
 * item's codec. An audio item is also attached as the history item.
 */
#include "history/CMessageFromHistory.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItem.h"
#include "messaging/MakeRandomIdText.h"

namespace {

// The contact list's item for the played item's peer, else a contact of that name outside the list.
std::shared_ptr<BUDDY_::CItem> PeerOf(CClient* controller, const CHistoryItem& item) {
    const std::shared_ptr<BUDDY_::CBuddyList> list = controller ? controller->GetBuddyList() : nullptr;
    if (!list) {
        return nullptr;
    }
    const std::wstring& name = item.GetContactName();
    std::shared_ptr<BUDDY_::CItem> found;
    if (item.IsChannel()) {
        found = list->FindMultiUserItem(name);
    } else {
        found = list->FindBuddy(name);
    }
    // A channel missing from the list also ends as a contact made for its name, so with a list
    // present the lookup does not end in "not found".
    return found ? found : list->NewBuddy(name);
}

}  // namespace

CMessageFromHistory::CMessageFromHistory(CClient* controller, MESSAGING::Services services,
                                         std::shared_ptr<CHistoryItem> item)
    : CMessageIn(controller, std::move(services)), m_item(std::move(item)) {
    SetMessageId(MESSAGING::MakeRandomIdText());
    // A message without an item keeps its id and gets no recipient or codec.
    if (!m_item) {
        return;
    }
    SetRecipient(PeerOf(controller, *m_item));
    SetCodecName(m_item->GetCodec());
    if (m_item->IsAudio()) {
        SetHistoryItem(m_item, true);
    }
}

CMessageFromHistory::~CMessageFromHistory() = default;
