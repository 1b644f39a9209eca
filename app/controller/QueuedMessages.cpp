#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "app/controller/CodecFactory.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"

// The queue's turn: the next incoming message that waited, and replays of stored messages. On the UI thread.
namespace controller {

namespace {

// The decoder's state in the line of a message that has nothing left: none, not ready, ready.
int DecoderState(MESSAGING::CMessageIn& message) {
    const auto decoder = message.GetChainHead();
    return !decoder ? 0 : decoder->IsReady() ? 2 : 1;
}

std::wstring NameOf(const std::shared_ptr<BUDDY_::CItem>& contact) {
    return contact ? contact->GetName() : L"<unknown>";
}

}  // namespace

bool CClientCore::IsMessageMuted(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    const auto recipients = message->GetRecipients();
    const auto first = recipients.empty() ? nullptr : std::dynamic_pointer_cast<BUDDY_::CBuddy>(recipients.front());
    return first && first->IsMuted();
}

void CClientCore::ClearRefreshPending() {
    if (m_incoming.refreshPending.exchange(false)) {
        PostRefreshStatus();
    }
}

bool CClientCore::QualifiesFromQueue(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message->IsLive()) {
        return true;
    }
    const auto contact = message->GetRecipient();
    const auto& solo = m_contacts.solo;
    return contact && !IsMessageMuted(message) && (!solo || !solo->IsActive() || solo->AllowsRealtimeMessage(contact));
}

bool CClientCore::StartNextQueuedMessage() {
    if (GetPendingTalkRequestCount() != 0 || IsHistoryPlaying() || m_incoming.queue->IsEmpty()) {
        return false;
    }
    auto token = m_voice.messages->AcquirePlaybackToken(GetMixingMode());
    if (!token) {
        return false;
    }
    auto message = m_incoming.queue->PopFront();
    while (message && !QualifiesFromQueue(message)) {
        message = m_incoming.queue->PopFront();
    }
    if (!message) {
        ClearRefreshPending();
        return false;
    }
    if (message->IsDeferredStart()) {
        return StartDeferredMessage(message, std::move(token));
    }
    StartPlayback(message, token);
    ClearRefreshPending();
    RemoveUnreadReference(message);
    return m_voice.messages->IsPlaying(message.get());
}

// A message that waited before its first start may have lost its decoder or its place in the manager meanwhile.
bool CClientCore::StartDeferredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                       std::shared_ptr<std::uint8_t> token) {
    const auto& manager = m_voice.messages;
    const std::wstring id = Utf8ToWide(message->GetMessageId());
    LogTag(&m_logger, L"MESSAGING", 0, L"Starting queued message %s from %s, finished %d, played %d, active %d", id,
           NameOf(message->GetRecipient()), message->IsFinished() ? 1 : 0, message->IsPlaybackDone() ? 1 : 0,
           manager->IsPlaying(message.get()) ? 1 : 0);
    if (message->IsPlaybackDone()) {
        LogTag(&m_logger, L"MESSAGING", 0, L"Won't start completed queued message (CSt:%d)", DecoderState(*message));
        return false;
    }
    message->SetQueued(false);
    ClearRefreshPending();
    if (!PrepareDeferredMessage(message)) {
        LogTag(&m_logger, L"MESSAGING", 2, L"Message [%s] can't be prepared to start, proceed to next message...", id);
        token.reset();
        return StartNextQueuedMessage();
    }
    message->SetDeferredStart(false);
    StartPlayback(message, token);
    if (!manager->IsPlaying(message.get())) {
        LogTag(&m_logger, L"MESSAGING", 2, L"Failed to activate message [%s]", id);
        return false;
    }
    RemoveUnreadReference(message);
    WakeWorker();
    const auto history = GetHistoryManager();
    if (const auto item = message->GetHistoryItem(); item && history && m_settingsGroup.settings->GetEnableHistory()) {
        item->SetRead(true);
    }
    return true;
}

// The manager knows the message, or no other sender's message has its id and a decoder plays its codec.
bool CClientCore::PrepareDeferredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    const auto recipients = message->GetRecipients();
    if (recipients.empty() || !recipients.front()) {
        return false;
    }
    const auto& manager = m_voice.messages;
    const std::string id = message->GetMessageId();
    if (manager->FindMessage(recipients.front(), id)) {
        return true;
    }
    if (const auto other = manager->FindMessage(nullptr, id)) {
        LogTag(&m_logger, L"MESSAGING", 2, L"Msg id collision: receiving message with same id %s from %s and %s",
               Utf8ToWide(id), NameOf(other->GetRecipient()), NameOf(message->GetRecipient()));
        return false;
    }
    return m_voice.codecs->CreateDecoder(message).empty();
}

bool CClientCore::GetMixingMode() {
    return m_incoming.mixing;
}

// On the UI thread. The flag goes first: the messages that waited start by force beside the one that plays.
void CClientCore::SetMixingMode(bool mixture) {
    if (m_incoming.mixing.exchange(mixture) || !mixture) {
        return;
    }
    StartNextQueuedMessage();
    if (!m_incoming.queue->IsEmpty()) {
        StartNextQueuedMessage();
    }
    RefreshAllContacts();
}

bool CClientCore::PlayStoredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message || !message->GetRecipient()) {
        return false;
    }
    message->SetNotLive();
    message->SetQueued(false);
    const auto item = message->GetHistoryItem();
    if (const auto history = GetHistoryManager(); item && history && !item->IsRead()) {
        history->SetItemRead(item, true);
        UpdateUnreadReference(item);
    }
    if (!m_voice.codecs->CreateDecoder(message).empty()) {
        return false;
    }
    m_incoming.replayProgress.Attach(*message);
    // A replay that played to its end before is started again, as one stopped is: its first start would refuse it.
    if (!m_voice.messages->IsPlaying(message.get())) {
        message->SetTriedToStart(false);
    }
    m_voice.messages->TryStartMessage(message);
    if (m_voice.messages->IsPlaying(message.get())) {
        WakeWorker();
    }
    return true;
}

}  // namespace controller
