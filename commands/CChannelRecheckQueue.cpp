/*
 * Keeps a map of item keys to due times and, when polled, reconnects the channels whose time has
 * come. Schedule fills the map, and ProcessDue takes the due keys out through TakeDue and looks
 * each one up in the contact list afresh. The idle flag follows the map under the lock, so that a
 * poll with nothing scheduled returns without locking.
 */
#include "commands/CChannelRecheckQueue.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/Clocks.h"

namespace {

// A channel of the user's, not a group or an ad-hoc conversation, which share its class.
std::shared_ptr<BUDDY_::CChannel> AsChannel(const std::shared_ptr<BUDDY_::CItem>& item) {
    auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    return channel && !channel->IsGroup() && channel->IsNotAdHoc() ? channel : nullptr;
}

bool IsOnlineOrConnecting(const BUDDY_::CChannel& channel) {
    const int status = channel.GetStatusCode();
    return status == BUDDY_::kStatusOnline || status == BUDDY_::kStatusConnecting;
}

}  // namespace

CChannelRecheckQueue::CChannelRecheckQueue(CClient* client) : m_client(client) {}

void CChannelRecheckQueue::Schedule(const std::string& key) {
    THREAD_MISC::CGuard guard(m_lock);
    // Scheduled at 100, a key is due at 110; scheduled again at 105, it moves to 115, so repeated
    // pushes keep postponing one check.
    m_due[key] = GetUnixTime() + kDelaySeconds;
    m_idle = false;
}

void CChannelRecheckQueue::ProcessDue() {
    if (m_idle) {
        return;
    }
    const auto list = m_client->GetBuddyList();
    // Leaves before TakeDue, so the due keys stay scheduled until there is a list to look them up
    // in.
    if (!list) {
        return;
    }
    for (const std::string& key : TakeDue()) {
        const auto channel = AsChannel(list->FindByKey(key));
        if (channel && !IsOnlineOrConnecting(*channel)) {
            m_client->ConnectChannel(channel, true, {});
        }
    }
}

void CChannelRecheckQueue::Clear() {
    THREAD_MISC::CGuard guard(m_lock);
    m_due.clear();
    m_idle = true;
}

std::vector<std::string> CChannelRecheckQueue::TakeDue() {
    std::vector<std::string> due;
    THREAD_MISC::CGuard guard(m_lock);
    const std::int64_t now = GetUnixTime();
    // An entry due at 110 stays at 109 and is taken at 110.
    std::erase_if(m_due, [&](const auto& entry) {
        if (entry.second > now) {
            return false;
        }
        due.push_back(entry.first);
        return true;
    });
    m_idle = m_due.empty();
    return due;
}
