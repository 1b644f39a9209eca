/*
 * Ends outgoing voice messages on the network and in the history, passes undelivered ones to the
 * post office, and applies a change of solo mode to what is playing. An ordinary stop goes from
 * OnMessageOutStop to SendMessageEnd, which chooses between a tunnel and a plain disconnect, and
 * then to EndMessageHistory. Both helpers ask the message whether it connected: one that never
 * did, and has no tunnel, ends without a network job and is marked in its history item.
 */
#include "app/controller/CClientCore.h"
#include "commands/CAudioMaggot.h"
#include "commands/CPostOffice.h"
#include "contacts/CItem.h"
#include "contacts/CSoloManager.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/CNetworkMessageDisconnect.h"
#include "messaging/CNetworkMessagePause.h"
#include "messaging/MessagingLog.h"
#include "net/CFunctionConsequence.h"
#include "net/CNetworkJob.h"
#include "net/IConsequence.h"
#include "session/CNetworkCheckUser.h"

// The ends of outgoing messages: stopped, undelivered; and the solo mode's change, which stops live messages.
namespace controller {

namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;
using MESSAGING::CMessageOut;
using MESSAGING::LogMessaging;
using MESSAGING::W;

// A sent item whose message never connected.
constexpr std::uint32_t kNeverConnected = 0xFF0000;

// The completion of a resend of lost packets: its outcome goes to the log, and nowhere else.
class ResendOutcome : public IConsequence {
public:
    ResendOutcome(CClient* controller, std::string messageId) : m_controller(controller), m_id(std::move(messageId)) {}

    // Code 0 is logged as information and any other value as an error.
    void Invoke(const std::shared_ptr<CNetworkJob>& /*job*/, int code) override {
        LogMessaging(m_controller, code == 0 ? kLogInfo : kLogError, L"Resend of message [%s] ended with %d", W(m_id),
                     code);
    }

private:
    // Not owned: the controller has to outlive the resend that holds this completion.
    CClient* const m_controller;
    const std::string m_id;
};

// Null gives false, so a recipient can be passed unchecked and dereferenced once this returns
// true.
bool IsDirectUser(const Item& item) {
    return item && !item->IsEchoContact() && !item->IsMultiUser() && !item->IsGroup();
}

}  // namespace

// StopMessageById calls this while the manager still holds the message, OnMessageOutInterrupted
// after it has left, so the steps here work from the message itself and do not look it up there.
void CClientCore::OnMessageOutStop(const std::shared_ptr<CMessageOut>& message) {
    if (!message) {
        return;
    }
    LogMessaging(this, kLogInfo, L"OnMessageOutStop [%s] called", W(message->GetMessageId()));
    SendMessageEnd(message, message->GetRecipients());
    EndMessageHistory(message);
}

void CClientCore::SendMessageEnd(const std::shared_ptr<CMessageOut>& message, const std::vector<Item>& recipients) {
    const auto& tunnels = m_voice.messages->GetTunnels();
    // The first recipient is enough for the lookup, since a transmission only goes through a
    // tunnel when it has exactly one.
    const auto tunnel = message->IsViaTunnel() && !recipients.empty()
                            ? tunnels->FindOutTunnelFor(recipients.front(), message->GetMessageId())
                            : nullptr;
    // A tunnel is paused, not disconnected, and this branch does not depend on IsConnected.
    if (tunnel) {
        PostNetworkJob(std::make_shared<CNetworkMessagePause>(
            this, tunnel->GetMessage(), std::make_unique<CFunctionConsequence>(tunnels), message));
        // Comes after the job is built, because the job takes the tunnel's current message.
        tunnels->NextBase(tunnel, message->GetSentCount());
    } else if (message->IsConnected()) {
        // One job carries the whole recipient list.
        PostNetworkJob(std::make_shared<CNetworkMessageDisconnect>(this, GetSocketDispatcher(), recipients, message));
    }
}

// The item is null when the transmission began with the history turned off; there is then nothing
// to close.
void CClientCore::EndMessageHistory(const std::shared_ptr<CMessageOut>& message) {
    const auto item = message->GetHistoryItem();
    const auto history = GetHistoryManager();
    if (item && history) {
        // The status is set first, so that EndOutMessage receives an item that already carries it.
        if (!message->IsConnected()) {
            item->SetDeliveryStatus(kNeverConnected);
        }
        history->EndOutMessage(item);
    }
}

void CClientCore::OnMessageOutUndelivered(const std::shared_ptr<CMessageOut>& message, bool resend) {
    const auto postOffice = GetPostOffice();
    if (!postOffice || !message) {
        return;
    }
    const auto recipient = message->GetRecipient();
    // The flag only adds a check of the user; the message is posted below with or without it.
    if (resend && IsDirectUser(recipient)) {
        PostNetworkJob(std::make_shared<CNetworkCheckUser>(this, WideToUtf8(recipient->GetName())));
    }
    postOffice->Post(std::make_shared<CAudioMaggot>(std::make_unique<ResendOutcome>(this, message->GetMessageId()),
                                                    recipient, message));
}

// Solo mode's start stops the live messages it refuses; its end lets the messages that waited play.
void CClientCore::OnSoloModeChanged(bool flag) {
    // A missing solo manager counts as solo mode being off.
    const bool active = m_contacts.solo && m_contacts.solo->IsActive();
    const int own = GetStatusCode();
    const bool listening = own == BUDDY_::kStatusOnline || own == BUDDY_::kStatusHeadphones;
    if (active) {
        if (!listening) {
            const CStatusRecord available{m_settingsGroup.settings->GetCustomStatusMessage(BUDDY_::kStatusOnline),
                                          BUDDY_::kStatusOnline};
            // Solo mode needs a status that listens, so any other is replaced by online, with the
            // user's own text for it.
            SetStatus(available, true, true);
        }
        std::vector<MESSAGING::CMessageManager::Message> playing;
        m_voice.messages->GetPlayingMessages(playing);
        for (const auto& message : playing) {
            const Item sender = message->GetRecipient();
            // Recorded messages play on, as do live ones from senders whom solo mode admits.
            if (!message->IsLive() || m_contacts.solo->AllowsRealtimeMessage(sender)) {
                continue;
            }
            m_voice.messages->DeactivateMessage(message, true);
            message->SetQueued(false);
            // The message is kept as unread in two places, the sender's list and the history item,
            // and either may be absent.
            if (sender) {
                sender->AddUnreadId(message->GetMessageId());
            }
            if (const auto item = message->GetHistoryItem()) {
                item->SetRead(false);
            }
        }
    }
    // With the flag set and solo mode off, a headphones status starts the next waiting message,
    // while a status that does not listen leaves the queue alone.
    if (flag && !active && listening) {
        StartNextQueuedMessage();
    }
    RefreshContactViews();
}

}  // namespace controller
