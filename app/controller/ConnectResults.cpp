/*
 * Handles what each recipient answers to a connect request, accepted or refused. An accepted live
 * connect is bound to its outgoing message and may lead to a tunnel being announced for the next
 * one; an accepted tunnel is registered with the tunnel manager together with its encoder and
 * cipher. A refusal cancels the tunnel or takes the recipient out of the transmission, and lets go
 * of the talk button when nobody is left pending. The list of pending recipients is shared state
 * and is changed under m_transmit.lock.
 */
#include "app/controller/CClientCore.h"
#include "app/controller/CodecFactory.h"
#include "app/controller/PresetupTunnel.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "contacts/CBuddy.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "history/CAudioOutHistoryItem.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/CNetworkMessageConnectInAdvance.h"
#include "messaging/MessagingLog.h"
#include "net/CDispatcher.h"
#include "session/CNetworkCheckMyKey.h"
#include "session/CommandLogText.h"

// The answers to a transmission's connect request, one per recipient, on the job runner's thread.
namespace controller {

namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;
using MESSAGING::CMessageOut;
using MESSAGING::LogMessaging;
using MESSAGING::W;

// The kinds of connect the session reports.
constexpr int kLiveMessage = 1;
constexpr int kTunnelAnswer = 2;
// The second kind flag of a priority connect, which is answered before it is sent.
constexpr int kPriorityConnect = 2;
// The notification sound of a transmission that nobody is left to hear.
constexpr int kSoundRefused = 4;

// Null for a missing message and also for a history item of another kind, so callers need one
// check.
std::shared_ptr<CAudioOutHistoryItem> OutItemOf(const std::shared_ptr<CMessageOut>& message) {
    return message ? std::dynamic_pointer_cast<CAudioOutHistoryItem>(message->GetHistoryItem()) : nullptr;
}

// The announcement carries the codec's header, which an encoder makes when it starts in its format; stopped again,
// it starts afresh with the transmission that goes through the tunnel.
bool SettleCodecHeader(CAudioFilterInflateBase& encoder) {
    const CAudioFormat format(16, 1, encoder.GetOutputFormat().sampleRate);
    // The empty next filter is enough because no audio is passed. Stop runs after a refused start
    // too; the result is that of Start.
    const bool started = encoder.Start({}, &format);
    encoder.Stop();
    return started;
}

}  // namespace

void CClientCore::OnMessageOutConnected(const Item& recipient, const std::shared_ptr<CAudioFilter>& encoder,
                                        const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                                        const std::string& /*uid*/, const CNetworkLocation& location, int kind,
                                        int priority, const std::string& /*eid*/) {
    if (!recipient) {
        return;
    }
    std::shared_ptr<CMessageOut> message;
    // A tunnel answer belongs to no current message: `message` stays null, so the history step
    // below is skipped, and the talk state and start sound are left alone.
    if (kind == kTunnelAnswer) {
        if (encoder) {
            RegisterTunnel(recipient, encoder, cipher, messageId, location);
        }
    } else {
        // State 1 becomes 2 on the first answer that is not a priority connect, so the talk-start
        // sound plays once: with three recipients, the second and third answers find state 2.
        if (priority != kPriorityConnect && m_voice.messages->GetState() == 1) {
            m_voice.messages->SetState(2);
            SetAuxSpeakerOption(false);
            PlayTalkStartSound();
        }
        message = BindAnswer(recipient, encoder, messageId, location, priority);
    }
    RefreshTransmitViews();
    if (!encoder) {
        LogMessaging(this, kLogError, L"Failed to set message [%s] location [%s] for %s", W(messageId),
                     session::LocationLogText(location), recipient->GetName());
    }
    // A recipient that the history item lists already is not added twice.
    if (const auto item = OutItemOf(message); item && !item->HasRecipient(recipient)) {
        item->AddRecipientContact(recipient);
    }
    // Tunnel answers have another kind and do not get here; otherwise each accepted tunnel would
    // ask for the next one without end.
    if (kind == kLiveMessage && !recipient->IsMultiUser() && !recipient->IsEchoContact()) {
        PrepareTunnel(recipient);
    }
}

void CClientCore::OnMessageOutConnectRefused(const Item& recipient, const std::string& messageId,
                                             const std::string& /*uid*/, bool presetup, const std::string& error,
                                             std::int64_t serverTime) {
    if (!recipient) {
        return;
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(recipient);
    // The stored key of the contact is dropped when the refusal points to it, whereas "unable to
    // verify" leads to a check of the own key.
    if (buddy && (error == "invalid" || error == "unable to decrypt")) {
        buddy->SetPublicKey(nullptr);
    } else if (error == "unable to verify") {
        PostNetworkJob(std::make_shared<CNetworkCheckMyKey>(this));
    }
    if (presetup) {
        m_voice.messages->GetTunnels()->CancelOutTunnel(recipient);
        // Without a message id just the tunnel was refused. Returning here keeps that from
        // releasing the talk button of a transmission under way; with an id, the refusal also
        // counts for the message.
        if (messageId.empty()) {
            LogMessaging(this, kLogInfo, L"OnMessageOutConnectRefused: %s has rejected presetup", recipient->GetName());
            RefreshTransmitViews();
            return;
        }
    }
    bool hadPending = false;
    bool nonePending = false;
    {
        // Both answers are taken under one lock, and the calls that follow run outside it. Of two
        // pending recipients, the first refusal leaves the button pressed and the second releases
        // it with the sound; a refusal that finds the list already empty releases it silently.
        THREAD_MISC::CGuard guard(m_transmit.lock);
        hadPending = !m_transmit.pendingTalk.empty();
        std::erase(m_transmit.pendingTalk, recipient);
        nonePending = m_transmit.pendingTalk.empty();
    }
    recipient->SetConnectPending(false);
    if (nonePending) {
        LogMessaging(this, kLogError, L"OnMessageOutConnectRefused(%s, %s): no active contacts - release PTT",
                     recipient->GetName(), W(messageId));
        ReleaseTalkButton();
        SetAuxSpeakerOption(false);
        if (hadPending) {
            PlayNotificationSound(kSoundRefused);
        }
    }
    // Looked up before the contact is removed, since its history item is still needed below.
    const auto message = m_voice.messages->FindMessageOut(recipient, messageId);
    if (message) {
        m_voice.messages->RemoveContactFromMessage(recipient);
    }
    RefreshTransmitViews();
    if (const auto item = OutItemOf(message)) {
        item->DropReachedRecipient();
    } else if (!message && !presetup) {
        // With neither a message nor a tunnel, the error concerns the recipient itself;
        // OnStatusChangeResult acts on channels and uses serverTime as the end of a penalty.
        OnStatusChangeResult(recipient, error, serverTime);
    }
}

void CClientCore::RegisterTunnel(const Item& recipient, const std::shared_ptr<CAudioFilter>& encoder,
                                 const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                                 const CNetworkLocation& location) {
    auto data = std::make_shared<PresetupTunnel>(
        PresetupTunnel{std::dynamic_pointer_cast<CAudioFilterInflateBase>(encoder), cipher});
    // The cast gives null when the filter is not an encoder of this base type, and then no tunnel
    // is set up.
    if (!data->encoder) {
        return;
    }
    auto message =
        std::make_shared<CMessageOut>(this, m_voice.messages->MessageServices(), recipient, GetSocketDispatcher());
    // The message is given its id, location, packet duration and header before SetupOutTunnel
    // receives it with the encoder and cipher.
    message->SetMessageId(messageId);
    message->SetLocation(location);
    message->SetPacketDuration(encoder->GetPacketDuration());
    message->SetHeader(encoder->GetHeader());
    m_voice.messages->GetTunnels()->SetupOutTunnel(message, recipient, data);
}

std::shared_ptr<CMessageOut> CClientCore::BindAnswer(const Item& recipient,
                                                     const std::shared_ptr<CAudioFilter>& encoder,
                                                     const std::string& messageId, const CNetworkLocation& location,
                                                     int priority) {
    // Cleared before the lookup, so the recipient stops being pending even when its message no
    // longer exists.
    recipient->SetConnectPending(false);
    auto message = m_voice.messages->FindMessageOut(recipient, messageId);
    if (!message) {
        return nullptr;
    }
    if (encoder) {
        message->SetPacketDuration(encoder->GetPacketDuration());
    }
    // An answer with priority 1 leaves the message's connected state as it is; other values, such
    // as kPriorityConnect, set it.
    if (priority != 1) {
        message->SetConnected(true);
    }
    message->SetLocation(location);
    if (encoder) {
        message->SetHeader(encoder->GetHeader());
        // A resend of what did not arrive announces the message again with its encoder's codec and packet duration.
        message->SetChainHead(encoder);
    }
    return message;
}

// A tunnel for the next message to a contact present on the service, announced now so that it starts at once.
void CClientCore::PrepareTunnel(const Item& recipient) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(recipient);
    if (!buddy || !m_settingsGroup.settings->GetPresetupEnabled(true)) {
        return;
    }
    const int status = buddy->GetStatusCode();
    // Both ends of the status range are included; a contact outside it gets no tunnel.
    if (status < BUDDY_::kStatusOnline || status > BUDDY_::kStatusHeadphones) {
        return;
    }
    const auto& tunnels = m_voice.messages->GetTunnels();
    if (!tunnels->RequestOutTunnel(recipient)) {
        return;
    }
    const auto encoder = m_voice.codecs->CreateEncoder({recipient});
    if (!encoder || !SettleCodecHeader(*encoder)) {
        // The request made above is taken back here, because no connect job will follow to answer
        // it.
        tunnels->ClearPending(recipient);
        return;
    }
    // Outside the business edition the tunnel is announced with a null cipher.
    const auto cipher = IsBusinessEdition() ? ChooseCipher({recipient}) : nullptr;
    PostNetworkJob(std::make_shared<CNetworkMessageConnectInAdvance>(this, GetSocketDispatcher(), recipient,
                                                                     std::string(), encoder, cipher, std::string()));
}

}  // namespace controller
