/*
 * Merges the text of a finished contact list fetch into the held list and passes the differences
 * on. OnBuddyListGetResult applies the text first, because that call fills the added and removed
 * items, and then gives both to FollowListChanges. There the subscription jobs are posted before
 * the other parts of the controller hear of the items. A reply that cannot be used returns false
 * before any of this.
 */
#include <memory>
#include <vector>

#include "app/controller/CClientCore.h"
#include "commands/CNetworkBuddyListGet.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "messaging/CMessageManager.h"
#include "net/CNetworkMessagePoster.h"
#include "session/CNetworkResubscribe.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"

// The contact-list reply of the load servers: the list applied, the presence subscriptions following it, and the
// removed items forgotten.
namespace controller {
namespace {

using Items = std::vector<std::shared_ptr<BUDDY_::CItem>>;

// The job may be the fetch itself or a poster that carried it; any other job gives null.
std::shared_ptr<CNetworkBuddyListGet> FinishedListRequest(const std::shared_ptr<CNetworkJob>& request) {
    if (auto direct = std::dynamic_pointer_cast<CNetworkBuddyListGet>(request)) {
        return direct;
    }
    const auto poster = std::dynamic_pointer_cast<CNetworkMessagePoster<CNetworkBuddyListGet>>(request);
    return poster ? poster->GetFinishedRequest() : nullptr;
}

}  // namespace

bool CClientCore::OnBuddyListGetResult(const std::shared_ptr<CNetworkJob>& request, bool success) {
    const auto finished = FinishedListRequest(request);
    if (!finished) {
        return false;
    }
    if (!success) {
        // A failed fetch leaves the held list untouched and only raises this flag.
        m_session.listUpdateRequested = true;
        return false;
    }
    const std::string& text = finished->GetResultText();
    // The copied pointer keeps this list alive to the end of the method, even if the member is
    // replaced meanwhile.
    const auto list = m_contacts.buddyList;
    if (text.empty() || !list) {
        return false;
    }
    bool manager = false;
    Items added;
    Items removed;
    if (!list->ApplyServerListWithChanges(text, manager, added, removed)) {
        OnContactListResult(32, "Invalid data");
        return false;
    }
    FollowListChanges(added, removed);
    // The settings come out of the list, so they are loaded only after the new text has been
    // applied.
    if (IsBusinessEdition()) {
        m_settingsGroup.settings->Load(L"", list->GetSettings());
        OnSettingsChanged();
    }
    RefreshAllContacts();
    return true;
}

void CClientCore::FollowListChanges(const Items& added, const Items& removed) {
    // Feature flags 5 have bit 1 set, so the changes go out as two jobs; flags 4 lack it and
    // everything is subscribed again. Another protocol version posts no job, yet the steps below
    // still run.
    if ((!added.empty() || !removed.empty()) && GetProtocolVersion() == 1) {
        if (HasDispatchFeature()) {
            PostNetworkJob(std::make_shared<CNetworkSubscribe>(this, added));
            PostNetworkJob(std::make_shared<CNetworkUnsubscribe>(this, removed));
        } else {
            PostNetworkJob(std::make_shared<CNetworkResubscribe>(this));
        }
    }
    bool messagesChanged = false;
    for (const auto& item : removed) {
        if (m_contacts.solo) {
            m_contacts.solo->Reject(item->GetKey());
        }
        if (m_voice.messages) {
            // The compound assignment does not short-circuit, so later items are still taken out
            // after one has returned true.
            messagesChanged |= m_voice.messages->RemoveContactFromMessage(item);
        }
        OnItemChanged(item, false);
    }
    for (const auto& item : added) {
        OnConversationChanged(item, false);
    }
    if (!added.empty() || !removed.empty()) {
        RefreshContactViews();
    }
    if (messagesChanged) {
        OnMessageStateChanged(0, nullptr);
    }
}

}  // namespace controller
