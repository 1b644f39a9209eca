#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"

// The windows' other hooks, the capture device's events and the message stops of a contact row. What later steps of
// the controller build answers here without effect: nothing, false, zero or empty.
namespace controller {

int CClientCore::FixedQueryB() {
    return 0;
}

void CClientCore::EmptyHookC(int /*value*/) {}

void CClientCore::EmptyHookD(std::shared_ptr<void> /*value*/) {}

void CClientCore::EmptyHookN(int /*value*/) {}

void CClientCore::OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    OnSignInHiveFinished(job, success);
}

void CClientCore::OnCaptureDeviceClosing() {}

void CClientCore::OnCaptureDeviceClosed() {}

// On the UI thread: the user stops talking to one recipient, which answers that recipient's latest alert too. True
// when no recipient is left, so that the talk button must be released: a direct contact has a message of its own,
// so the one left empty may not be the last. The message left empty is out of the manager's hands, which the
// release would have ended, so its end is sent here (else the recipient would wait for the rest of it), and the
// transmission's history item ends with the last message.
bool CClientCore::StopMessageOutTo(const std::shared_ptr<BUDDY_::CItem>& item) {
    const auto& messages = m_voice.messages;
    if (!item || !messages) {
        return false;
    }
    const auto message = messages->FindMessageOut(item, {});
    const bool emptied = messages->RemoveContactFromMessage(item) && message;
    const bool noneLeft = emptied && !messages->HasOutgoing();
    if (emptied) {
        SendMessageEnd(message, {item});
    }
    if (noneLeft) {
        EndMessageHistory(message);
    }
    m_contacts.callAlerts->RemoveContact(item);
    Views().PostCallAlertWindow(false, true);
    OnMessageStateChanged(0, nullptr);
    return noneLeft;
}

// A replay stopped leaves the message manager and may be rewound and played again.
bool CClientCore::StopHistoryMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message) {
        return false;
    }
    if (m_voice.messages) {
        m_voice.messages->RemoveMessageIn(message);
    }
    message->SetTriedToStart(false);
    return true;
}

// On the UI thread: the item's message that waits in the queue plays now; one already playing is left as it is.
void CClientCore::PlayIncomingNow(const std::shared_ptr<BUDDY_::CItem>& item) {
    const auto& messages = m_voice.messages;
    const auto message = item && messages ? messages->FindMessage(item, {}) : nullptr;
    if (!message || !message->IsQueued()) {
        return;
    }
    m_incoming.queue->RemoveMessage(message);
    message->SetQueued(false);
    PlayMessageNow(message);
}

}  // namespace controller
