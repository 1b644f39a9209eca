#include "app/controller/CClientCore.h"
#include "commands/CNetworkBuddyListGet.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "net/CNetworkMessagePoster.h"
#include "session/CNetworkResubscribe.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"

// The reply to a fetch of the contact list: the items that came and went are subscribed and unsubscribed, and what
// the controller held of those that went is dropped. Called on the network job runner's thread.
namespace controller {

namespace {

std::shared_ptr<CNetworkBuddyListGet> FinishedFetch(const std::shared_ptr<CNetworkJob>& job) {
    if (auto fetch = std::dynamic_pointer_cast<CNetworkBuddyListGet>(job)) {
        return fetch;
    }
    const auto poster = std::dynamic_pointer_cast<CNetworkMessagePoster<CNetworkBuddyListGet>>(job);
    return poster ? poster->GetFinishedRequest() : nullptr;
}

}  // namespace

bool CClientCore::OnBuddyListGetResult(const std::shared_ptr<CNetworkJob>& request, bool success) {
    const auto fetch = FinishedFetch(request);
    if (!fetch) {
        return false;
    }
    if (!success) {
        m_session.listUpdateRequested = true;
        return false;
    }
    const std::string& text = fetch->GetResultText();
    if (text.empty()) {
        return false;
    }
    bool manager = false;
    BUDDY_::CBuddyList::Items added;
    BUDDY_::CBuddyList::Items removed;
    if (!m_contacts.buddyList->ApplyServerListWithChanges(text, manager, added, removed)) {
        OnContactListResult(32, "Invalid data");
        return false;
    }
    SetNoPresence(manager);
    UpdateSubscriptions(added, removed);
    for (const auto& item : removed) {
        ForgetContact(item);
        OnItemChanged(item, false);
    }
    for (const auto& item : added) {
        OnConversationChanged(item, false);
    }
    RefreshContactViews();
    ApplyListPolicy();
    return true;
}

// The dispatcher feature asks for the changes alone; without it the whole list is subscribed again.
void CClientCore::UpdateSubscriptions(const std::vector<std::shared_ptr<BUDDY_::CItem>>& added,
                                      const std::vector<std::shared_ptr<BUDDY_::CItem>>& removed) {
    if ((added.empty() && removed.empty()) || GetProtocolVersion() != 1) {
        return;
    }
    if (!HasDispatchFeature()) {
        PostNetworkJob(std::make_shared<CNetworkResubscribe>(this));
        return;
    }
    if (!added.empty()) {
        PostNetworkJob(std::make_shared<CNetworkSubscribe>(this, added));
    }
    if (!removed.empty()) {
        PostNetworkJob(std::make_shared<CNetworkUnsubscribe>(this, removed));
    }
}

// The business edition takes the network's policy for the settings from the list.
void CClientCore::ApplyListPolicy() {
    if (IsBusinessEdition()) {
        m_settingsGroup.settings->Load(L"", m_contacts.buddyList->GetSettings());
        OnSettingsChanged();
    }
}

std::shared_ptr<BUDDY_::CItem> CClientCore::GetDispatchAccount() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_contacts.dispatchAccount;
}

int CClientCore::SetDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& item, int flags) {
    const int masked = flags & GetSupportedFeatures();
    THREAD_MISC::CGuard guard(m_session.lock);
    m_contacts.dispatchAccount = item;
    m_contacts.featureFlags = masked;
    return masked;
}

int CClientCore::GetFeatureFlags() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_contacts.featureFlags;
}

bool CClientCore::HasDispatchFeature() {
    return (GetFeatureFlags() & 1) != 0;
}

}  // namespace controller
