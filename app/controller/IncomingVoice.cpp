#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "app/controller/CodecFactory.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageInTunnel.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/MakeRandomIdText.h"

// Accepting incoming voice messages and deciding, once one may start, whether it plays now, waits in the queue or
// waits for the playback token.
namespace controller {

namespace {

constexpr int kStatusAvailable = 2;
constexpr int kStatusHeadphones = 5;

void LogMessaging(CLogger* logger, int level, const wchar_t* format, const std::string& id = {}) {
    LogTag(logger, L"MESSAGING", level, format, Utf8ToWide(id));
}

}  // namespace

// On the link's receiving thread.
bool CClientCore::OnMessagePresetup(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) {
    if (const std::string refusal = m_voice.codecs->CreateDecoder(message); !refusal.empty()) {
        LogTag(&m_logger, L"MESSAGING", 0, L"Rejecting presetup (%s)", Utf8ToWide(refusal));
        reason = refusal;
        return false;
    }
    const auto& manager = m_voice.messages;
    if (!manager) {
        return true;
    }
    if (message->GetRecipientCount() != 1) {
        reason = "Unknown authority";
        return false;
    }
    const auto& tunnels = manager->GetTunnels();
    if (!tunnels) {
        return true;
    }
    if (const auto tunnel = tunnels->FindInTunnel(message->GetRecipient(), message->GetMessageId())) {
        const auto ready = tunnels->ReplaceTemplate(tunnel, message);
        if (ready && ready->IsReadyToStart()) {
            OnMessageInTunnelStart(ready, ready->Uid(), false);
        }
    } else {
        // A set-up names no message id: the recipient chooses the tunnel's, which its answer gives the sender and
        // every later packet through the tunnel carries (an id of 0 has each of them refused).
        message->SetMessageId(MESSAGING::MakeRandomIdText());
        message->SetUid(MESSAGING::MakeRandomIdText());
        tunnels->SetupInTunnel(message);
    }
    return true;
}

// On the link's receiving thread.
bool CClientCore::AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) {
    const auto sender = message ? message->GetRecipient() : nullptr;
    if (!sender || sender->GetName().empty()) {
        LogMessaging(&m_logger, 0, L"Rejecting connect (empty sender)");
        return false;
    }
    const auto& manager = m_voice.messages;
    const std::string id = message->GetMessageId();
    if (manager->FindMessage(sender, id)) {
        LogMessaging(&m_logger, 0, L"Connect already received");
        return true;
    }
    if (manager->FindMessage(nullptr, id)) {
        LogMessaging(&m_logger, 0, L"Rejecting connect (already receiving)");
        return false;
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(sender);
    if (message->IsLive() && buddy && !buddy->IsNewIncomingMessage(id)) {
        LogMessaging(&m_logger, 0, L"Connect mid check [%s] condition", id);
        if (manager->IsShortRepeat(message)) {
            LogMessaging(&m_logger, 0, L"Rejecting connect (already received)");
            return false;
        }
    }
    if (const std::string refusal = m_voice.codecs->CreateDecoder(message); !refusal.empty()) {
        LogTag(&m_logger, L"MESSAGING", 0, L"Rejecting connect (%s)", Utf8ToWide(refusal));
        reason = refusal;
        return false;
    }
    if (!manager->AddMessageIn(message)) {
        LogMessaging(&m_logger, 2, L"Failed to add new message to MM");
        reason = "busy";
        return false;
    }
    reason.clear();
    return true;
}

// The end of a burst, through a tunnel or under a connect of its own: the manager holds the message since it was
// accepted or since its first packet came through the tunnel, and finishes it now, which stores it and lets it play
// or wait for the user. A message the manager does not hold yet is registered first; registering one it holds would
// be refused, and the message would never end. One already finished (and perhaps removed since) stays as it is.
void CClientCore::OnMessageInTunnelStart(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                         const std::string& /*uid*/, bool /*lossy*/) {
    if (!message) {
        return;
    }
    const auto& manager = m_voice.messages;
    if (!manager->EndMessageIn(message) && !message->IsFinished() && manager->AddMessageIn(message)) {
        manager->EndMessageIn(message);
    }
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(message->GetRecipient())) {
        buddy->SetLastIncomingMessage(message->GetMessageId());
    }
}

// The sender's last id is kept so that a late repeat of the same connect is not taken for a new message.
void CClientCore::OnMessageInEnded(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& /*text*/) {
    if (!message) {
        return;
    }
    if (m_voice.messages) {
        m_voice.messages->EndMessageIn(message);
    }
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(message->GetRecipient())) {
        buddy->SetLastIncomingMessage(message->GetMessageId());
    }
}

void CClientCore::NotifyMessageFromContact(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message || m_incoming.contactNotice) {
        return;
    }
    const auto sender = message->GetRecipient();
    if (sender && m_contacts.buddyList && m_contacts.buddyList->GetNewMessageCountOf(sender) > 0) {
        m_incoming.contactNotice = true;
        PostRefreshStatus();
    }
}

void CClientCore::SetWindowFlag(bool flag) {
    m_incoming.playAll = flag;
}

bool CClientCore::HasQueuedMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return message && message->IsQueued();
}

// On the message manager's thread; true when the message went into the queue.
bool CClientCore::StartMessageIn(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message || message->HasTriedToStart()) {
        return false;
    }
    if (!message->HasStoredPackets()) {
        LogMessaging(&m_logger, 1, L"Can't start empty message [%s]", message->GetMessageId());
        return false;
    }
    message->SetTriedToStart(true);
    if (!message->GetRecipient()) {
        return false;
    }
    if (!message->GetChainHead()) {
        LogMessaging(&m_logger, 2, L"Can't start message [%s] : codec wasn't initialized", message->GetMessageId());
        return false;
    }
    if (!PlaysNow(message)) {
        if (!MayWait(message)) {
            return false;
        }
        message->SetDeferredStart(true);
        m_incoming.queue->Push(message);
        return true;
    }
    std::shared_ptr<std::uint8_t> token;
    const bool queued = TakeTokenOrQueue(message, token);
    StartPlayback(message, token);
    return queued;
}

bool CClientCore::IsAllowedBySolo(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    const auto& solo = m_contacts.solo;
    return !message->IsLive() || !solo || !solo->IsActive() || solo->AllowsRealtimeMessage(message->GetRecipient());
}

// A message replayed from the history interrupts what plays; a live one plays by the own status.
bool CClientCore::PlaysNow(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    bool plays = GetMixingMode() || m_incoming.playAll;
    if (!plays && !message->IsLive()) {
        if (const auto playing = m_voice.messages->GetFirstPlaying(); playing && playing != message) {
            m_voice.messages->DeactivateMessage(playing, true);
        }
        plays = true;
    } else if (!plays && !IsHistoryPlaying()) {
        const int status = GetStatusCode();
        plays = IsGatewayMode() || (status == kStatusAvailable && GetPendingTalkRequestCount() == 0) ||
                status == kStatusHeadphones;
    }
    return plays && IsAllowedBySolo(message) && !message->IsPaused();
}

bool CClientCore::MayWait(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    const int status = GetStatusCode();
    return (status == kStatusAvailable || status == kStatusHeadphones) && IsAllowedBySolo(message) &&
           !message->IsPaused();
}

// True when the message went into the queue: it waits behind others, or no token was handed out.
bool CClientCore::TakeTokenOrQueue(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                   std::shared_ptr<std::uint8_t>& token) {
    const auto& manager = m_voice.messages;
    if (GetMixingMode() && message->IsLive()) {
        token = manager->AcquirePlaybackToken(true);
    } else if (message->IsLive() && !message->IsQueued() && !m_incoming.queue->IsEmpty() &&
               !(m_contacts.solo && m_contacts.solo->IsActive())) {
        m_incoming.queue->Push(message);
        return true;
    } else {
        token = manager->AcquirePlaybackToken(false);
    }
    if (!token) {
        m_incoming.queue->Push(message);
        return true;
    }
    return false;
}

// On the UI thread.
void CClientCore::PlayMessageNow(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (message) {
        StartPlayback(message, m_voice.messages->AcquirePlaybackToken(true));
    }
}

// On the UI thread: the contact's oldest unheard item opens where it is shown; without one, the contact's message
// that waits plays now.
void CClientCore::OpenNextMessage(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact || OpenFirstUnread(contact)) {
        return;
    }
    const auto message = m_voice.messages->FindMessage(contact, {});
    if (!message) {
        return;
    }
    m_incoming.queue->RemoveMessage(message);
    message->SetQueued(false);
    PlayMessageNow(message);
    m_incoming.contactNotice = false;
    PostRefreshStatus();
    RemoveUnreadReference(message);
}

void CClientCore::RemoveUnreadReference(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (const auto contact = message->GetRecipient(); contact && m_contacts.buddyList) {
        m_contacts.buddyList->RemoveHistoryMessageRef(contact, message->LocalId());
    }
}

}  // namespace controller
