/*
 * Retires incoming messages and early holders in two phases: entries are picked into local lists
 * under the incoming lock, then finished and reported with it released. Maintain does so for idle
 * and timed-out entries, FinishIncomingHistory finishes messages but leaves them registered, and
 * ResetAll empties the incoming, outgoing and background tables and resets the tunnels and the
 * state.
 */
#include <algorithm>
#include <iterator>

#include "client/CClient.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"

// The controller worker's maintenance of the incoming messages and the reset at sign-out.

namespace MESSAGING {

namespace {

// Moves the messages that `leaves` picks out of `table` to the end of `out`, keeping the order of the rest.
template <class Leaves>
void MoveOut(std::deque<std::shared_ptr<CMessageBase>>& table, std::deque<std::shared_ptr<CMessageBase>>& out,
             Leaves leaves) {
    // With A, B, C, D in the table and B and D leaving, the table keeps A, C and `out` gains B, D
    // in that order.
    const auto kept = std::stable_partition(table.begin(), table.end(), [&](const auto& m) { return !leaves(m); });
    out.insert(out.end(), std::make_move_iterator(kept), std::make_move_iterator(table.end()));
    table.erase(kept, table.end());
}

bool IsIdleUnfinished(const std::shared_ptr<CMessageBase>& message) {
    return !message->IsFinished() && message->IsIdle();
}

}  // namespace

// The table lock only picks: finishing a message ends its history, which is called with no table lock held.
void CMessageManager::Maintain() {
    Table droppedHolders;
    Table removed;
    Message idle;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        MoveOut(m_earlyHolders, droppedHolders, IsIdleUnfinished);
        if (!droppedHolders.empty()) {
            m_earlyFullLogged = false;
        }
        // At most one idle message is ended per pass; another waits for the next. It is copied
        // before MoveOut, which invalidates `found` and may take the same message out as timed
        // out.
        const auto found = std::find_if(m_incoming.begin(), m_incoming.end(), IsIdleUnfinished);
        idle = found == m_incoming.end() ? nullptr : *found;
        MoveOut(m_incoming, removed, [](const Message& message) { return message->CheckTimeout(); });
    }
    for (const Message& holder : droppedHolders) {
        holder->FinishIfIdle();
    }
    // The lock is released since the pick, so the result of FinishIfIdle decides whether an end is
    // reported.
    const bool finishedIdle = idle && idle->FinishIfIdle();
    if (finishedIdle) {
        ReportIdleEnd(idle);
    }
    bool playbackStopped = false;
    for (const Message& message : removed) {
        ReportRemoved(message, playbackStopped);
    }
    // One notice serves the whole pass, however many messages went.
    if ((finishedIdle || !removed.empty()) && m_controller) {
        m_controller->OnMessageStateChanged(0, removed.empty() ? idle : removed.front());
    }
    if (playbackStopped) {
        Wake();
    }
}

void CMessageManager::ReportIdleEnd(const Message& message) {
    if (m_controller && !IsPlaying(message.get())) {
        m_controller->NotifyMessageFromContact(std::dynamic_pointer_cast<CMessageIn>(message));
    }
    RefreshActivity(message);
    if (m_controller) {
        m_controller->OnMessageInEnded(std::dynamic_pointer_cast<CMessageIn>(message), std::string());
    }
    bool handedOver = false;
    const auto item = message->GetHistoryItem(&handedOver);
    if (item && handedOver && m_history.markIdleEnd) {
        m_history.markIdleEnd(item, message);
    }
}

// A message removed unfinished (its playback stalled) is finished here: its own finish ends its history once, as it
// did for a message that ended before.
void CMessageManager::ReportRemoved(const Message& message, bool& playbackStopped) {
    if (RemovePlaying(message)) {
        message->SetPlaying(false);
        playbackStopped = true;
    }
    RefreshActivity(message);
    if (message->IsLive()) {
        message->Finish();
    }
}

void CMessageManager::FinishIncomingHistory() {
    Table unfinished;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        std::copy_if(m_incoming.begin(), m_incoming.end(), std::back_inserter(unfinished),
                     [](const Message& message) { return !message->IsFinished(); });
    }
    // Calls Finish directly, since FinishMessageIn would also try to start the messages and notify
    // the controller.
    for (const Message& message : unfinished) {
        message->Finish();
    }
}

void CMessageManager::ResetAll() {
    Table unfinished;
    Table released;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        MoveOut(m_incoming, unfinished, [](const Message& message) { return !message->IsFinished(); });
        // What is left after MoveOut is finished already, so it is just kept alive until the
        // method returns.
        released.swap(m_incoming);
    }
    for (const Message& message : unfinished) {
        FinishMessageIn(message);
        if (m_controller) {
            m_controller->OnMessageInEnded(std::dynamic_pointer_cast<CMessageIn>(message), std::string());
        }
    }
    m_tunnels->Reset();
    m_state = 0;
    Table drained;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        released.insert(released.end(), m_outgoing.begin(), m_outgoing.end());
        m_outgoing.clear();
        drained.swap(m_background);
    }
    // Finished after the outgoing lock is released, from a list that no other thread can reach.
    for (const Message& message : drained) {
        message->Finish();
    }
    if (m_controller) {
        m_controller->WakeWorker();
    }
    BackgroundStep();
    // Declared before the guard and therefore destroyed after it, so the last live message is not
    // freed under the lock.
    Message last;
    THREAD_MISC::CGuard guard(m_incomingLock);
    last.swap(m_lastLiveIncoming);
}

}  // namespace MESSAGING
