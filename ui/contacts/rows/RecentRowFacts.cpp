/*
 * Answers questions about a recents entry from the client's contact list, history, settings and
 * message manager. Nothing is cached: each call fetches the managers again and treats a missing
 * one as having nothing to tell. The entry's key links it all, since it yields the participant
 * ids, finds the history and is compared with the key of the message now playing.
 */
#include "ui/contacts/rows/RecentRowFacts.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "history/CRecentItem.h"
#include "history/ParticipantCollector.h"
#include "messaging/CMessageManager.h"

namespace contactsui {
namespace {

bool IsSinglePartner(const CRecentItem& entry) {
    return history::ParticipantCollector::Ids(entry.GetKey()).size() == 1;
}

// Set up and connected exclude each other, and both need the item to be a recipient of the
// outgoing message.
RowActivity ActivityOf(const BUDDY_::CItem& item) {
    const bool recipient = item.IsOutgoingRecipient();
    return {item.HasIncomingActivity(), recipient && item.IsConnectPending(), recipient && !item.IsConnectPending()};
}

}  // namespace

std::vector<RecentRowFacts::Item> RecentRowFacts::GetParticipants(const CRecentItem& entry) const {
    std::vector<Item> participants;
    const auto list = m_client.GetBuddyList();
    if (!list || !entry.GetItem()) {
        return participants;
    }
    std::vector<std::string> ids = history::ParticipantCollector::Ids(entry.GetKey());
    // The minimum keeps resize from growing the list, which would add empty ids to look up.
    ids.resize(std::min(ids.size(), kMaxParticipants));
    for (const std::string& id : ids) {
        // Ids not in the contact list are skipped, so the result can be shorter than the key's
        // ids; the rest keep their order.
        if (auto item = list->FindByKey(id)) {
            participants.push_back(std::move(item));
        }
    }
    return participants;
}

RecentRowFacts::Item RecentRowFacts::FindPartner(const CRecentItem& entry) const {
    const std::vector<Item> participants = GetParticipants(entry);
    return participants.empty() ? nullptr : participants.front();
}

RowActivity RecentRowFacts::GetRowActivity(const CRecentItem& entry, const std::string& playingKey) const {
    RowActivity activity;
    const std::vector<Item> participants = GetParticipants(entry);
    if (!participants.empty()) {
        // Starts from the first participant because the flags are combined with "and"; from the
        // default false they could never become true.
        activity = ActivityOf(*participants.front());
        for (const Item& participant : participants) {
            const RowActivity own = ActivityOf(*participant);
            activity.incoming &= own.incoming;
            activity.outgoingSetUp &= own.outgoingSetUp;
            activity.outgoingConnected &= own.outgoingConnected;
        }
    }
    if (activity.outgoingSetUp || activity.outgoingConnected) {
        std::vector<Item> recipients;
        if (const auto messages = m_client.GetMessageManager()) {
            messages->CollectRecipients(recipients);
        }
        const std::size_t count =
            IsSinglePartner(entry) ? 1 : history::ParticipantCollector::Ids(entry.GetKey()).size();
        // Counts the key's ids, including those not found or beyond the lookup limit. Two
        // participants against three current recipients clear both flags; with no message manager
        // the recipients stay at zero and the flags remain.
        if (count < recipients.size()) {
            activity.outgoingSetUp = activity.outgoingConnected = false;
        }
    }
    // Follows the combining loop, so a playing message marks the entry even if no participant was
    // found.
    activity.incoming = activity.incoming || (!playingKey.empty() && playingKey == entry.GetKey());
    return activity;
}

int RecentRowFacts::GetPlayState(const CRecentItem& entry, bool selected, const std::string& playingKey) const {
    const auto history = m_client.GetHistoryManager();
    // Checked before the playing key, so without an unanswered message there is no stop button
    // either.
    if (!history || !history->GetFirstUnanswered(entry.GetKey())) {
        return kNoButton;
    }
    if (!playingKey.empty() && playingKey == entry.GetKey()) {
        return kStop;
    }
    return selected ? kPlay : kNoButton;
}

bool RecentRowFacts::IsUnanswered(const CRecentItem& entry) const {
    const auto settings = m_client.GetSettings();
    const auto history = m_client.GetHistoryManager();
    const int mode = settings ? settings->GetUnansweredCallsMode() : 0;
    // Missing settings read as mode 0 and return here, which is why settings can be used unchecked
    // below.
    if (mode == 0 || !history) {
        return false;
    }
    const std::int64_t interval = mode == 2 ? settings->GetUnansweredBalancedMaxInterval() : 0;
    return history->IsRecentUnanswered(entry.GetKey(), mode, 0, interval);
}

bool RecentRowFacts::IsReplayShown(const CRecentItem& entry, const Item& partner, bool selectedOrHot,
                                   bool historyOn) const {
    if (!selectedOrHot) {
        return false;
    }
    // A conversation, or an entry whose partner was not found, gets the button even with the
    // history off.
    if (!IsSinglePartner(entry) || !partner) {
        return true;
    }
    return historyOn && (partner->IsContactItem() || partner->IsMultiUser());
}

}  // namespace contactsui
