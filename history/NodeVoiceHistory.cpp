/*
 * Passes the session's received-voice calls on to the history manager and its items.
 * BeginInMessage and FindItemByUid fetch the manager anew at each call and give a null Record when
 * there is none. The other methods work on the Record alone, need no manager and accept a null
 * one, so a caller may pass on a failed lookup unchecked.
 */
#include "history/NodeVoiceHistory.h"

#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageIn.h"
#include "session/IncomingMessage.h"

namespace history {

NodeVoiceHistory::NodeVoiceHistory(ManagerSource manager) : m_manager(std::move(manager)) {}

VoiceHistory::Record NodeVoiceHistory::BeginInMessage(const std::shared_ptr<IncomingMessage>& message) {
    const auto manager = m_manager();
    const auto in = message ? message->GetMessageIn() : nullptr;
    return manager && in ? manager->BeginInMessage(in) : nullptr;
}

VoiceHistory::Record NodeVoiceHistory::FindItemByUid(const std::string& key, const std::string& uid) {
    const auto manager = m_manager();
    // An empty uid names no item, so it is answered with null without asking the manager.
    return manager && !uid.empty() ? manager->FindByServerId(key, uid, true) : nullptr;
}

void NodeVoiceHistory::ClearStoredVoice(const Record& item) {
    if (const auto voice = ToAudioHistoryItem(item)) {
        voice->ResetAudio();
    }
}

void NodeVoiceHistory::MarkReceiving(const Record& item) {
    if (item) {
        item->SetInProgress(true);
    }
}

void NodeVoiceHistory::ClearInUse(const Record& item) {
    // The cast gives null both for a null record and for one of another class; either is left as
    // it is.
    if (const auto in = std::dynamic_pointer_cast<CAudioInHistoryItem>(item)) {
        in->ClearReceiptSent();
    }
}

int NodeVoiceHistory::GetDeliveryStatus(const Record& item) {
    // A null record also reads as 0, so a 0 does not prove that there is a record.
    return item ? static_cast<int>(item->GetDeliveryStatus()) : 0;
}

void NodeVoiceHistory::SetDeliveryStatus(const Record& item, int status) {
    if (item) {
        item->SetDeliveryStatus(static_cast<std::uint32_t>(status));
    }
}

}  // namespace history
