/*
 * Starts a voice transmission, from the choice of codec to the running capture chain. Each
 * MessageOutBegin form fills a TransmitRequest for BeginMessageOut, which returns the first
 * message, or null with the reason in the error text. A single contact with a tunnel ready reuses
 * its message id, encoder and cipher and is treated as connected at once; other transmissions get
 * a new id and connect after the start. The messages of one transmission share its id and history
 * item. The encoder must be known before the history item is made, and the messages must exist
 * before the chain is built.
 */
#include <algorithm>

#include "app/controller/CClientCore.h"
#include "app/controller/CodecFactory.h"
#include "app/controller/PresetupTunnel.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "audio/CAudioSplitter.h"
#include "audio/CAuxPlayer.h"
#include "contacts/CBuddy.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CAudioOutSaver.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/MakeRandomIdText.h"
#include "messaging/MessagingLog.h"
#include "net/CDispatcher.h"

// The start of a transmission: the three forms of MessageOutBegin and their common start.
namespace controller {

namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;
using MESSAGING::CMessageOut;
using MESSAGING::LogMessaging;

// Offline, connecting and outside contacts take no message; in radio-gateway mode nor do those on standby.
bool TakesNoMessage(int status, bool gateway) {
    // A contact on standby is refused when gateway is true and accepted when it is false.
    return status == BUDDY_::kStatusOffline || status == BUDDY_::kStatusConnecting ||
           status == BUDDY_::kStatusOutside || (gateway && status == BUDDY_::kStatusStandby);
}

// The pre-set-up tunnel a transmission goes through: one direct contact, no sub-channel.
CMessageTunnelManager::OutRecord TunnelFor(const TransmitRequest& request, CMessageTunnelManager& tunnels) {
    // The size is tested first, which makes the calls to front() valid.
    if (request.recipients.size() != 1 || request.subChannel || !request.recipients.front() ||
        request.recipients.front()->IsMultiUser()) {
        return nullptr;
    }
    auto record = tunnels.FindOutTunnel(request.recipients.front());
    // A record lacking its reference or its message is treated as no tunnel, since PlanCodec
    // dereferences both.
    return record && record->GetReference() && record->GetMessage() ? record : nullptr;
}

// The cast is unchecked: the reference of an outgoing tunnel record has to be a PresetupTunnel,
// and TunnelFor has already ruled out null.
std::shared_ptr<PresetupTunnel> TunnelData(const CMessageTunnelManager::OutRecord& record) {
    return std::static_pointer_cast<PresetupTunnel>(record->GetReference());
}

// The message id and the codec of a transmission: a tunnel's own, else a new id and the codec all recipients decode.
std::string PlanCodec(const CMessageTunnelManager::OutRecord& tunnel, const CodecFactory& codecs,
                      const std::vector<Item>& recipients, CaptureFilters& filters) {
    // The tunnel was set up with this encoder and cipher, so the transmission has to keep to them
    // and to the id of the tunnel's message.
    if (tunnel) {
        filters.encoder = TunnelData(tunnel)->encoder;
        filters.cipher = TunnelData(tunnel)->cipher;
        return tunnel->GetMessage()->GetMessageId();
    }
    // The encoder may come back null; an id is returned all the same, so the caller has to test
    // the encoder and not the id.
    filters.encoder = codecs.CreateEncoder(recipients);
    return MESSAGING::MakeRandomIdText();
}

std::shared_ptr<CAudioOutHistoryItem> OutItemFor(CHistoryManager& history, const CaptureFilters& filters,
                                                 const CMessageTunnelManager::OutRecord& tunnel,
                                                 const std::string& replyId) {
    // Reads the codec's name from the encoder, so it may be called only once the encoder is known
    // to exist. Without a tunnel the item starts with an empty uid.
    return history.CreateOutgoingVoiceItem(WideToUtf8(filters.encoder->GetCodecName()), std::string(),
                                           tunnel ? tunnel->GetMessage()->Uid() : std::string(), replyId);
}

// The addressed item and the sub-channel of a transmission, where it names them.
void MarkAttached(const TransmitRequest& request, void (BUDDY_::CItem::*mark)(bool), bool on) {
    // The setter comes in as a member pointer, so one loop serves both kinds of mark; an item the
    // request does not name is skipped.
    for (const Item& attached : {request.addressed, request.subChannel}) {
        if (attached) {
            (*attached.*mark)(on);
        }
    }
}

std::wstring NameOrNotSet(const Item& item) {
    return item ? item->GetName() : std::wstring(L"not set");
}

}  // namespace

std::shared_ptr<CMessageOut> CClientCore::MessageOutBegin(const std::vector<Item>& recipients,
                                                          const std::shared_ptr<CAudioSource>& source,
                                                          const std::string& replyId, bool fanOut,
                                                          std::wstring& error) {
    // No solo target, addressed item or start sound is set in this form.
    const TransmitRequest request{.recipients = recipients, .source = source, .replyId = replyId, .fanOut = fanOut};
    auto message = BeginMessageOut(request, error);
    if (!error.empty()) {
        LogMessaging(this, kLogError, L"MessageOutBegin : err '%s'", error);
    }
    return message;
}

std::shared_ptr<CMessageOut> CClientCore::MessageOutBegin(const Item& item, const std::shared_ptr<CAudioSource>& source,
                                                          std::wstring& error) {
    TransmitRequest request{.recipients = {item}, .source = source};
    // A group is also made the solo target, while a single contact leaves that empty.
    if (item && item->IsGroup()) {
        request.soloTarget = item;
    }
    auto message = BeginMessageOut(request, error);
    if (!error.empty()) {
        LogMessaging(this, kLogError, L"MessageOutBegin to %s: error '%s'", NameOrNotSet(item), error);
    }
    return message;
}

std::shared_ptr<CMessageOut> CClientCore::MessageOutBegin(const std::vector<Item>& recipients, const Item& soloTarget,
                                                          const Item& addressed, const Item& subChannel,
                                                          const std::string& replyId, std::wstring& error) {
    // The start sound is wanted only when HasVox is false and a sound path is set.
    const bool talkStartSound = !HasVox() && !m_settingsGroup.settings->GetSoundPath(2).empty();
    const TransmitRequest request{.recipients = recipients,
                                  .soloTarget = soloTarget,
                                  .addressed = addressed,
                                  .subChannel = subChannel,
                                  .replyId = replyId,
                                  .talkStartSound = talkStartSound};
    auto message = BeginMessageOut(request, error);
    if (!error.empty()) {
        LogMessaging(this, kLogError, L"MessageOutBegin to <%s>: err '%s'", NameOrNotSet(addressed), error);
    }
    return message;
}

std::shared_ptr<CMessageOut> CClientCore::BeginMessageOut(const TransmitRequest& request, std::wstring& error) {
    // Cleared first because the callers take any text left here as a failure, and the string may
    // come from an earlier attempt.
    error.clear();
    if (!IsSignedIn()) {
        error = L"Not signed in";
        return nullptr;
    }
    if (request.recipients.empty()) {
        error = L"Empty recipients list";
        return nullptr;
    }
    // Looked up once and kept, because it decides the id, the codec, the cipher and, at the end,
    // how the connection is made.
    const auto tunnel = TunnelFor(request, *m_voice.messages->GetTunnels());
    CaptureFilters filters;
    const std::string messageId = PlanCodec(tunnel, *m_voice.codecs, request.recipients, filters);
    // Has to come before OutItemFor, which dereferences the encoder.
    if (!filters.encoder) {
        error = L"Failed to choose audio codec for the contacts";
        return nullptr;
    }
    // Stays null when the history is missing or turned off, so each later use tests it.
    const auto history = GetHistoryManager();
    const auto item = history && m_settingsGroup.settings->GetEnableHistory()
                          ? OutItemFor(*history, filters, tunnel, request.replyId)
                          : nullptr;
    // Made before the messages, because CreateMessagesOut adds each one to the splitter as a
    // destination.
    if (request.fanOut) {
        m_transmit.splitter = std::make_shared<CAudioSplitter>(
            CAudioSplitter::Services{.onSingleMessageOutEnd = [this](const std::shared_ptr<CAudioFilter>& message) {
                OnSingleMessageOutEnd(std::dynamic_pointer_cast<CMessageOut>(message));
            }});
    }
    const auto messages = CreateMessagesOut(request, messageId, tunnel != nullptr, item);
    // Every recipient was passed over, so no chain is built and the splitter goes too.
    if (messages.empty()) {
        m_transmit.splitter.reset();
        error = L"No active buddies";
        return nullptr;
    }
    // Looks at all requested recipients, including those that got no message. One echo contact and
    // one ordinary contact give false, so a cipher may still be chosen.
    const bool allEcho = std::all_of(request.recipients.begin(), request.recipients.end(),
                                     [](const Item& recipient) { return recipient && recipient->IsEchoContact(); });
    // Only the business edition sends the recipient the content key: elsewhere a cipher would make the message
    // noise to everyone, so it goes as a pre-set-up tunnel goes there, without one.
    if (!tunnel && !allEcho && IsBusinessEdition()) {
        filters.cipher = ChooseCipher(request.recipients);
    }
    if (item) {
        filters.saver = std::make_shared<CAudioOutSaver>(item);
    }
    // Both builders return true on failure.
    const bool failed = request.source ? BuildSourceChain(filters, request.source, request.fanOut)
                                       : BuildMicrophoneChain(filters, request.talkStartSound);
    if (failed) {
        OnMicError(false);
        AbandonTransmission(messages);
        error = L"Failed to create audio chain";
        return nullptr;
    }
    // Counts the messages made, not the recipients asked for: with five requested and two of them
    // offline, the item records three.
    if (item) {
        item->SetRecipientCount(static_cast<int>(messages.size()));
    }
    // The first message stands for the whole transmission here, as all of them share the id.
    const Item solo = StartTransmission(request, messages.front(), filters, messageId);
    if (tunnel) {
        // A tunnel has no connection left to wait for, so the handler for a completed connection
        // is called directly, with the tunnel's uid and location.
        OnMessageOutConnected(request.recipients.front(), filters.encoder, filters.cipher, messageId,
                              tunnel->GetMessage()->Uid(), tunnel->GetMessage()->GetLocation(), 1, 0, request.replyId);
    } else {
        ConnectTransmission(request, solo, filters, messageId, item);
    }
    return messages.front();
}

// Makes one message for each recipient that can take one and passes over the rest without an
// error, so an empty result means that nobody could. The recipients that got a message become the
// pending list.
std::vector<std::shared_ptr<CMessageOut>> CClientCore::CreateMessagesOut(const TransmitRequest& request,
                                                                         const std::string& messageId, bool viaTunnel,
                                                                         const std::shared_ptr<CHistoryItem>& item) {
    const bool gateway = IsGatewayMode();
    const auto& tunnels = m_voice.messages->GetTunnels();
    std::vector<std::shared_ptr<CMessageOut>> messages;
    std::vector<Item> pending;
    for (const Item& recipient : request.recipients) {
        const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(recipient);
        // With noPresence set, a buddy that is not available still gets through this test, but its
        // status must pass TakesNoMessage either way.
        if (!buddy || (!buddy->IsAvailable() && !m_contacts.noPresence) ||
            TakesNoMessage(buddy->GetStatusCode(), gateway)) {
            continue;
        }
        auto message = m_voice.messages->CreateMessageOut(recipient, GetSocketDispatcher());
        if (!message) {
            continue;
        }
        // The message will connect on its own, so a tunnel prepared for this recipient is given
        // up. This happens, for example, when two contacts are addressed together and each had
        // one.
        if (!viaTunnel) {
            tunnels->CancelOutTunnel(recipient);
        }
        // Stays set until the connection is settled; AbandonTransmission clears it when the chain
        // cannot be built.
        recipient->SetConnectPending(true);
        recipient->SetTalkStartSoundMark(request.talkStartSound);
        pending.push_back(recipient);
        buddy->TouchPresence();
        message->SetMessageId(messageId);
        message->SetViaTunnel(viaTunnel);
        if (!request.replyId.empty()) {
            message->SetEid(request.replyId);
        }
        if (item) {
            message->SetHistoryItem(item, false);
        }
        message->SetAttachedItems(request.addressed, request.subChannel);
        // Inside the loop, so the addressed item and sub-channel are marked only if at least one
        // message was made; repeating it sets the same value.
        MarkAttached(request, &BUDDY_::CItem::SetAddressedMark, true);
        if (m_transmit.splitter) {
            m_transmit.splitter->AddDestination(message);
        }
        messages.push_back(std::move(message));
    }
    MarkAttached(request, &BUDDY_::CItem::SetTalkStartSoundMark, request.talkStartSound);
    // The list is gathered without the lock, which is held only to put it in place. It replaces
    // the earlier list as a whole, even when it is empty.
    THREAD_MISC::CGuard guard(m_transmit.lock);
    m_transmit.pendingTalk = std::move(pending);
    return messages;
}

// A failed chain leaves nothing behind: no pending request, no message, no chain.
void CClientCore::AbandonTransmission(const std::vector<std::shared_ptr<CMessageOut>>& messages) {
    {
        // The inner scope releases the lock before the chain is taken down and the manager is
        // called.
        THREAD_MISC::CGuard guard(m_transmit.lock);
        m_transmit.pendingTalk.clear();
    }
    ReleaseCaptureChain();
    m_transmit.splitter.reset();
    for (const auto& message : messages) {
        // Undoes the pending mark that CreateMessagesOut set on each recipient.
        for (const Item& recipient : message->GetRecipients()) {
            recipient->SetConnectPending(false);
        }
        m_voice.messages->FinishMessageOut(message);
    }
}

}  // namespace controller
