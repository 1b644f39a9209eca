/*
 * Carries a transmission from its running capture chain to its end. StartTransmission settles the
 * solo contact and the message manager's state, and ConnectTransmission posts the network job that
 * reaches the recipients, using the solo contact the first one returned. StopTransmit ends the
 * whole transmission, OnSingleMessageOutEnd just one message of it. Both ends take their
 * recipients out of the pending talk list, which the transmit lock guards.
 */
#include <algorithm>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CAudioSplitter.h"
#include "audio/CAuxPlayer.h"
#include "audio/CVox.h"
#include "contacts/CBuddy.h"
#include "contacts/CSoloManager.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "history/CAudioOutSaver.h"
#include "history/CHistoryItem.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CNetworkMessageConnect.h"
#include "messaging/CNetworkMessagePriorityConnect.h"
#include "messaging/MessagingLog.h"

// A transmission once its chain runs: solo, interruption, the connect request, and its ends.
namespace controller {

namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;
using MESSAGING::CMessageOut;
using MESSAGING::LogMessaging;

// A null solo contact fails the cast and counts as no priority channel.
bool IsPriorityChannel(const Item& solo) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CBuddy>(solo);
    return channel && channel->IsMultiUser() && channel->HasPriorityTalk();
}

}  // namespace

Item CClientCore::StartTransmission(const TransmitRequest& request, const std::shared_ptr<CMessageOut>& first,
                                    const CaptureFilters& filters, const std::string& messageId) {
    Item solo = request.soloTarget;
    // Without a requested target, a single pending recipient becomes the solo contact. With none
    // or several, solo stays null and SetSolo receives that null.
    if (!solo) {
        const auto pending = GetPendingTalk();
        if (pending.size() == 1) {
            solo = pending.front();
        }
    }
    m_contacts.solo->SetSolo(solo);
    // Outside mixing mode and without headphones, talking interrupts what is playing: the first
    // message carries the interrupted one. If nothing plays, the auxiliary player's speaker option
    // is set instead, and StopTransmit takes it back.
    if (!GetMixingMode() && GetStatusCode() != BUDDY_::kStatusHeadphones) {
        if (const auto playing = m_voice.messages->GetFirstPlaying()) {
            first->SetInterruptedMessage(playing);
        } else {
            SetAuxSpeakerOption(true);
        }
    }
    m_voice.messages->SetTransmitText(Utf8ToWide(messageId));
    // State 1 is set when a talk-start sound was requested, 2 when not; StopTransmit returns it to
    // 0.
    m_voice.messages->SetState(request.talkStartSound ? 1 : 2);
    // The saver is optional, but where there is one the encoder must exist too, because its header
    // describes the saved audio.
    if (filters.saver) {
        filters.saver->SetHeader(filters.encoder->GetHeader());
    }
    // The transmission is ready for what voice activation holds.
    if (const auto vox = m_radio.vox) {
        vox->PlayBuffer();
    }
    RefreshTransmitViews();
    // Talking to them answers the call alerts they sent.
    m_contacts.callAlerts->RemoveContacts(request.recipients);
    return solo;
}

void CClientCore::ConnectTransmission(const TransmitRequest& request, const Item& solo, const CaptureFilters& filters,
                                      const std::string& messageId, const std::shared_ptr<CHistoryItem>& item) {
    const auto recipients = GetPendingTalk();
    // The priority way needs both a priority channel and the low delay setting; otherwise the
    // ordinary connect job is posted.
    if (IsPriorityChannel(solo) && m_settingsGroup.settings->IsLowDelayAllowed()) {
        const auto job = std::make_shared<CNetworkMessagePriorityConnect>(this, GetSocketDispatcher(), recipients,
                                                                          messageId, std::string(), filters.encoder,
                                                                          filters.cipher, request.replyId);
        PostNetworkJob(job);
        // The connection is reported right here, without waiting for the job's result; the job is
        // kept in a variable because its first address is needed for that. The ordinary way below
        // reports nothing at this point.
        OnMessageOutConnected(solo, filters.encoder, filters.cipher, messageId, std::string(), job->GetFirstAddress(),
                              1, 2, request.replyId);
    } else {
        // Cleared before the job is built, since the job reads the id from the item: for channels,
        // groups and the echo contact the request then goes out with an empty one.
        if (item && solo && (solo->IsMultiUser() || solo->IsGroup() || solo->IsEchoContact())) {
            item->SetUniqueServerId(std::string());
        }
        PostNetworkJob(std::make_shared<CNetworkMessageConnect>(this, GetSocketDispatcher(), recipients, messageId,
                                                                item ? item->GetUniqueServerId() : std::string(),
                                                                filters.encoder, filters.cipher, request.replyId));
    }
    if (solo && HasVox() && m_settingsGroup.settings->GetSaveVoxState()) {
        m_settingsGroup.settings->SetVoxContact(solo->GetKey());
    }
}

// Does nothing while not signed in, so state that must be reset after the session has gone cannot
// rely on this call.
void CClientCore::StopTransmit() {
    if (!IsSignedIn()) {
        return;
    }
    m_transmit.lastEnd = GetTickCount64Ms();
    // With voice activation and an open gate, recording is started anew and the microphone is not
    // stopped here. Otherwise the microphone stops before its chain is released, and its
    // destination is cleared last.
    if (HasVox() && m_voice.gate->IsOpen()) {
        StartRecording(true);
    } else {
        m_devices.mic->Stop();
        ReleaseCaptureChain();
        m_devices.mic->SetDestination({});
    }
    std::vector<Item> recipients;
    // Collected before the messages are stopped, because the pending talk entries are removed by
    // this list afterwards.
    m_voice.messages->CollectRecipients(recipients);
    if (m_voice.messages->StopAllMessagesOut()) {
        PlayNotificationSound(5);
    }
    m_transmit.splitter.reset();
    RemovePendingTalk(recipients);
    SetAuxSpeakerOption(false);
    m_voice.messages->SetState(0);
    m_voice.messages->SetTransmitText(std::wstring());
    RefreshTransmitViews();
}

// Ends one message and leaves microphone, state and transmit text alone, so that others can go on.
void CClientCore::OnSingleMessageOutEnd(const std::shared_ptr<CMessageOut>& message) {
    LogMessaging(this, kLogInfo, L"OnSingleMessageOutEnd");
    if (!IsSignedIn() || !message) {
        return;
    }
    m_transmit.lastEnd = GetTickCount64Ms();
    message->Finish();
    m_voice.messages->FinishMessageOut(message);
    RemovePendingTalk(message->GetRecipients());
    RefreshTransmitViews();
}

// Hands out a copy, so callers can walk the list without holding the lock.
std::vector<Item> CClientCore::GetPendingTalk() const {
    THREAD_MISC::CGuard guard(m_transmit.lock);
    return m_transmit.pendingTalk;
}

int CClientCore::GetPendingTalkRequestCount() {
    THREAD_MISC::CGuard guard(m_transmit.lock);
    return static_cast<int>(m_transmit.pendingTalk.size());
}

void CClientCore::RemovePendingTalk(const std::vector<Item>& items) {
    THREAD_MISC::CGuard guard(m_transmit.lock);
    // Compares pointers, not names: another object for the same contact would stay pending.
    // Recipients that are not pending are ignored.
    std::erase_if(m_transmit.pendingTalk,
                  [&](const Item& pending) { return std::find(items.begin(), items.end(), pending) != items.end(); });
}

void CClientCore::RefreshTransmitViews() {
    RefreshContactViews();
    PostMessageNotification(0);
}

void CClientCore::SetAuxSpeakerOption(bool silent) {
    m_devices.auxPlayer->SetSpeakerOption(silent);
}

}  // namespace controller
