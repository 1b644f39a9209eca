#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "commands/CChannelRecheckQueue.h"
#include "commands/CNetworkChannelConnect.h"
#include "commands/CNetworkChannelDisconnect.h"
#include "commands/CNetworkChannelGetAdmins.h"
#include "contacts/CChannel.h"
#include "contacts/CChannelReconnectQueue.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CSection.h"
#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryManager.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"

// Channel connections and what the session reports of channels and conversations. Called on the job runners'
// threads and on the UI thread.
namespace controller {

namespace {

// The channel events of a conversation's history.
constexpr int kInvitedEvent = 16;
constexpr int kUpdatedEvent = 17;
// The item notice of an invitation: the notification kind and its picture frame.
constexpr int kInviteNoticeKind = 1;
constexpr int kInviteNoticeFrame = 7;

bool IsSameItem(const std::shared_ptr<BUDDY_::CItem>& a, const std::shared_ptr<BUDDY_::CItem>& b) {
    return a && b && a->GetKey() == b->GetKey();
}

}  // namespace

void CClientCore::ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& item, bool connect,
                                 const std::string& passwordHash) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (!channel) {
        return;
    }
    channel->SetConnected(connect);
    const bool subscriptions = GetProtocolVersion() == 1;
    std::shared_ptr<CNetworkJob> request;
    if (connect) {
        request = subscriptions ? std::shared_ptr<CNetworkJob>(std::make_shared<CNetworkSubscribe>(this, channel))
                                : std::make_shared<CNetworkChannelConnect>(this, *channel, passwordHash);
    } else {
        request = subscriptions ? std::shared_ptr<CNetworkJob>(std::make_shared<CNetworkUnsubscribe>(this, channel))
                                : std::make_shared<CNetworkChannelDisconnect>(this, *channel);
        // Nothing the channel said waits to be heard once the user left it.
        m_incoming.queue->RemoveMatching(channel);
    }
    PostNetworkJob(request);
}

bool CClientCore::OnBlockedInChannel(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& userName,
                                     bool blocked) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (!channel) {
        return false;
    }
    if (!EqualTrimmedNoCase(userName, Utf8ToWide(GetUsername()))) {
        channel->SetUserBlocked(userName, blocked);
    } else if (blocked) {
        channel->SetStatusErrorText("blocked");
    } else if (channel->GetStatusErrorText() == "blocked") {
        channel->SetStatusErrorText("");
    }
    if (IsSameItem(GetActiveItem(), channel)) {
        OnContactUpdated(channel);
    }
    return true;
}

void CClientCore::OnConversationInvite(const std::shared_ptr<BUDDY_::CItem>& conversation, const std::wstring& inviter,
                                       bool invitation) {
    OnContactUpdated(conversation);
    RefreshItemViews(conversation);
    if (const auto history = GetHistoryManager()) {
        history->AddChannelEvent(conversation, inviter, {}, invitation ? kInvitedEvent : kUpdatedEvent, 0, 0);
    }
    const auto& language = m_settingsGroup.language;
    if (language) {
        const std::wstring text = language->GetSection("sl_up")->GetText(invitation ? "adh_inv" : "adh_upd");
        ShowItemNotification(kInviteNoticeKind, conversation, ReplaceAll(text, L"%contact%", inviter),
                             kInviteNoticeFrame);
    }
    if (invitation) {
        ConnectChannel(conversation, true, {});
    }
}

// A radio gateway's channel went offline: the tick looks at it again a while later.
void CClientCore::OnContactExtraChanged(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (item) {
        m_contacts.channelRecheck->Schedule(item->GetKey());
    }
}

// The user's role in the channel rose: the load servers tell its owner and administrators.
void CClientCore::RequestChannelAdmins(const std::shared_ptr<BUDDY_::CChannel>& channel) {
    PostNetworkJob(
        commands::MakeLoadServerPoster<CNetworkChannelGetAdmins>(CNetworkLSCommandArg(this, channel), nullptr));
}

}  // namespace controller
