#include "app/controller/CClientCore.h"
#include "contacts/CItem.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CAudioOutHistoryItem.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/MessagingLog.h"

// Outgoing messages that end before the user lets go: cut by the supernode for another speaker, past their limit,
// or stopped by their id.
namespace controller {

namespace {

using MESSAGING::CMessageOut;
using MESSAGING::LogMessaging;
using MESSAGING::W;

}  // namespace

// On the link's receiving thread (a cut by the supernode) or the capture thread (a limit, with an empty name).
void CClientCore::OnMessageOutInterrupted(const std::shared_ptr<CMessageOut>& message, const std::wstring& newSpeaker) {
    const std::wstring own = Utf8ToWide(GetUsername());
    LogMessaging(this, kLogInfo, L"OnMessageOutInterrupted: NewSpeaker %s vs %s", newSpeaker, own);
    if (!message) {
        return;
    }
    if (!newSpeaker.empty() && CompareNoCase(newSpeaker, own) == 0) {
        // Another instance of the user took over: this message is dropped as if never sent.
        m_voice.messages->KillMessageOut(message);
        RefreshContactViews();
        PostMessageNotification(1);
        if (const auto item = std::dynamic_pointer_cast<CAudioOutHistoryItem>(message->GetHistoryItem())) {
            item->DropReachedRecipient();
        }
        return;
    }
    const auto recipient = message->GetRecipient();
    if (!recipient) {
        return;
    }
    const std::string id = message->GetMessageId();
    OnMessageOutConnectRefused(recipient, id, std::string(), false, std::string(), 0);
    // The refusal took the message out of the manager without its end: what it recorded is kept in the history and
    // the service is told it ended, as at the end of any transmission.
    if (!m_voice.messages->FindMessageOut(recipient, id)) {
        message->Finish();
        OnMessageOutStop(message);
    }
}

bool CClientCore::StopMessageById(const std::string& messageId) {
    const auto message = messageId.empty() ? nullptr : m_voice.messages->FindMessageOut(nullptr, messageId);
    if (!message) {
        return false;
    }
    OnMessageOutStop(message);
    const auto recipient = message->GetRecipient();
    if (recipient && m_voice.messages->RemoveContactFromMessage(recipient) && m_voice.messages->IsQuiet()) {
        OnMessageStateChanged(0, message);
    }
    return true;
}

}  // namespace controller
