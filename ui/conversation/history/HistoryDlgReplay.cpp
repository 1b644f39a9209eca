/*
 * Plays stored voice records in a chain of requests and posted messages. RequestReplay queues a
 * record with the history manager; the answer reaches OnReplayMessage, which parks the message in
 * m_waiting until OnStartWaiting makes it m_current and starts it. When it ends, the forwarder
 * leads to OnPlayFinished, which posts UM_NEXT, and OnNextMessage looks for the next voice row.
 * m_playing tells whether playback is wanted, m_replayPending that an answer is still due, and
 * m_singlePlay that the chain stops after one message.
 */
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "messaging/CMessageManager.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/thread/PlayEndForwarder.h"
#include "ui/kit/thread/UiThread.h"

// The replay of stored voice: one message after another down the list, with Previous, Play/Pause and Next.

using namespace plat;

namespace {

// Further into a message than this, Previous starts it again.
constexpr std::uint32_t kRestartPackets = 30;

}  // namespace

std::shared_ptr<CHistoryItem> CHistoryDlg::CurrentRecord() const {
    return m_current ? m_current->GetPlayedItem() : nullptr;
}

// The row of the message now current; after a replay that failed, the row of the record that was asked for; else
// the first selected row.
int CHistoryDlg::CurrentRow() const {
    if (const auto record = CurrentRecord()) {
        // A current record that isn't among the rows falls through to the selection; m_failedId is
        // consulted only when there is no current record.
        if (const int row = FindRow(record->GetHistoryId()); row >= 0) {
            return row;
        }
    } else if (!m_failedId.empty()) {
        if (const int row = FindRow(m_failedId); row >= 0) {
            return row;
        }
    }
    return static_cast<int>(
        plat::SendMessage(m_list.GetHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool CHistoryDlg::IsPlayingRow(const CHistoryItem& item) const {
    const auto record = CurrentRecord();
    // Ids are compared without regard to case.
    return record && IsEqualNoCaseA(record->GetHistoryId(), item.GetHistoryId());
}

bool CHistoryDlg::RequestReplay(const std::shared_ptr<CHistoryItem>& item) {
    const auto history = History();
    if (!history || !item) {
        return false;
    }
    // The pending state is set and the listener registered before the request is queued, so both
    // are in place when the answer comes.
    m_replayPending = true;
    m_requestedId = item->GetHistoryId();
    history->AddClient(m_listener);
    history->QueueReplay(item);
    return true;
}

void CHistoryDlg::PlayFrom(int row) {
    m_singlePlay = false;
    // Rows that aren't voice are skipped: from a text at row 3, with the next voice at row 5, row
    // 5 is requested. A negative row starts at the top.
    for (int index = std::max(row, 0); index < GetItemCount(); ++index) {
        if (m_rows[index]->IsAudio() && RequestReplay(m_rows[index])) {
            return;
        }
    }
}

void CHistoryDlg::ActivateVoiceRow(int row) {
    // Cuts off the message now current first, so that its end can't post UM_NEXT on top of this
    // request.
    DisableForwarder();
    m_playing = true;
    PlayFrom(row);
}

void CHistoryDlg::DisableForwarder() {
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
}

// On the UI thread, from the history worker's answer.
void CHistoryDlg::OnReplayMessage(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) {
    m_replayPending = false;
    // replay is null when no message came or it is of another type; the steps below allow for
    // that.
    auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
    const auto record = replay ? replay->GetPlayedItem() : nullptr;
    // The record counts as read only if playback is still wanted when the answer arrives; after a
    // pause in between it stays unread.
    if (m_playing && record && !record->IsRead()) {
        if (const auto history = History()) {
            history->SetItemRead(record, true);
        }
        RemoveMark(replay->GetRecipient(), record->GetHistoryId());
    }
    m_waiting = replay;
    if (replay && !failed) {
        plat::PostMessage(m_hWnd, UM_START_WAITING, 0, 0);
    } else if (m_playing) {
        m_current = replay;
        // Lets CurrentRow find the place even when replay is null: a failure at row 4 still makes
        // UM_NEXT go on from row 5.
        m_failedId = m_requestedId;
        plat::PostMessage(m_hWnd, UM_NEXT, 0, 0);
    }
}

void CHistoryDlg::RemoveMark(const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& historyId) {
    const auto list = m_client->GetBuddyList();
    if (list && contact) {
        list->RemoveHistoryMessageRef(contact, historyId);
    }
}

LRESULT CHistoryDlg::OnStartWaiting(UINT, WPARAM, LPARAM, bool&) {
    // If two answers come before the first posted message is handled, the second posting finds
    // nothing waiting.
    if (!m_waiting) {
        return 0;
    }
    // The old message must be stopped while m_current still points to it.
    if (m_current) {
        m_client->StopHistoryMessage(m_current);
    }
    m_current = std::move(m_waiting);
    m_waiting.reset();
    m_failedId.clear();
    // Needs the new m_current, and comes before playing starts so that the end is reported.
    AttachNewForwarder();
    const auto record = CurrentRecord();
    const bool unread = record && !record->IsRead();
    if (const int row = CurrentRow(); row >= 0) {
        plat::SendMessage(m_list.GetHwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
    }
    plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
    if (unread) {
        RemoveMark(m_current->GetRecipient(), record->GetHistoryId());
    }
    if (m_playing) {
        // A message without stored packets has nothing to play, so the chain moves straight on.
        if (m_current->HasStoredPackets()) {
            m_client->PlayStoredMessage(m_current);
        } else {
            plat::PostMessage(m_hWnd, UM_NEXT, 0, 0);
        }
    }
    RepaintBand();
    return 0;
}

// A forwarder per message, the one before cut off, so that the end of a message no longer current does nothing.
// The audio side tells of the end on its own thread; the window hears of it on the UI thread.
void CHistoryDlg::AttachNewForwarder() {
    DisableForwarder();
    // The callback holds the dialog weakly: if the dialog is gone when the end is reported,
    // nothing happens.
    m_forwarder = kit::MakePlayEndForwarder(*m_uiThread, m_hWnd, [self = weak_from_this()] {
        if (const auto dialog = self.lock()) {
            dialog->OnPlayFinished();
        }
    });
    m_current->SetEndNotify(m_forwarder);
}

void CHistoryDlg::OnPlayFinished() {
    // A pending replay means another message has already been asked for, so moving on as well
    // would skip it.
    if (m_playing && !m_replayPending && !m_singlePlay) {
        plat::PostMessage(m_hWnd, UM_NEXT, 0, 0);
    }
}

LRESULT CHistoryDlg::OnNextMessage(UINT, WPARAM, LPARAM, bool&) {
    const int next = CurrentRow() + 1;
    // Without a current row CurrentRow gives -1 and next is 0, which ends playback instead of
    // starting at the top. After the last row next equals the item count and playback ends too.
    if (next > 0 && next < GetItemCount()) {
        PlayFrom(next);
    } else {
        m_playing = false;
    }
    return 0;
}

void CHistoryDlg::OnPrevious() {
    const int row = CurrentRow();
    // At position 31 the message starts again; at 30 or less the row before is tried.
    if (m_playing && m_current && m_current->GetPlayPosition() > kRestartPackets) {
        ActivateRow(row);
        return;
    }
    if (row - 1 >= 0 && row - 1 < GetItemCount()) {
        PlayFrom(row - 1);
    }
}

void CHistoryDlg::OnPlayPause() {
    if (m_playing) {
        if (m_current) {
            m_current->Pause();
        }
        // m_current is kept, so the next press can resume it.
        m_playing = false;
    } else if (m_current && m_current->IsPaused() && m_client->HasQueuedMessage(m_current)) {
        m_current->SetEndNotify(m_forwarder);
        m_current->Resume();
        m_playing = true;
    } else {
        ActivateRow(CurrentRow());
    }
    StepTimer();
    plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
}

void CHistoryDlg::OnNext() {
    plat::PostMessage(m_hWnd, UM_NEXT, 1, 0);
}

void CHistoryDlg::PlayItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!m_hWnd) {
        return;
    }
    // Keeps OnPlayFinished from moving on to the next row; StepTimer ends playback once the sound
    // has stopped.
    m_singlePlay = true;
    m_playing = true;
    RequestReplay(item);
}

void CHistoryDlg::PlayById(const std::string& historyId) {
    if (!m_hWnd) {
        return;
    }
    // The id waits here for the posted message; a second call before that replaces the first.
    m_pendingId = historyId;
    plat::PostMessage(m_hWnd, UM_PLAY_PENDING, 0, 0);
}

LRESULT CHistoryDlg::OnPlayPending(UINT, WPARAM, LPARAM, bool&) {
    m_singlePlay = false;
    m_playing = true;
    int row = FindRow(m_pendingId);
    // A record outside the rows loaded so far is looked for once more after loading the full
    // history.
    if (row < 0 && !m_fullHistory) {
        m_fullHistory = true;
        Reload();
        row = FindRow(m_pendingId);
    }
    const std::string id = std::move(m_pendingId);
    m_pendingId.clear();
    if (row < 0) {
        return 0;
    }
    const HWND list = m_list.GetHwnd();
    LVITEM change;
    change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Clears selection and focus on all rows first, so that the requested row ends up as the only
    // selected one.
    plat::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&change));
    change.state = LVIS_SELECTED | LVIS_FOCUSED;
    plat::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&change));
    RequestReplay(m_rows[row]);
    return 0;
}

void CHistoryDlg::StopPlayback() {
    if (m_current) {
        m_client->StopHistoryMessage(m_current);
        // Dropping the message means Play can't resume it, unlike after PausePlayback, which keeps
        // m_current.
        m_current.reset();
    }
    m_failedId.clear();
    m_playing = false;
}

void CHistoryDlg::PausePlayback() {
    if (m_current) {
        m_current->Pause();
    }
    m_playing = false;
}

LRESULT CHistoryDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kTimer) {
        handled = false;
        return 0;
    }
    StepTimer();
    return 0;
}

void CHistoryDlg::StepTimer() {
    const auto messages = m_client->GetMessageManager();
    // The voice frames advance only while the message manager really plays the current message, so
    // the icon rests during loading.
    if (m_playing && m_current && messages && messages->IsPlaying(m_current.get())) {
        m_incomingVoice.NextFrame();
        m_outgoingVoice.NextFrame();
        plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
        ShowPlayingState(true);
    } else if (m_playing) {
        // Silence with no answer due ends a single play. In a chain it is just the gap between two
        // messages, so m_playing and the button stay as they are.
        if (!m_replayPending && m_singlePlay) {
            m_singlePlay = false;
            m_playing = false;
        }
        if (!m_playing) {
            ShowPlayingState(false);
        }
    } else {
        ShowPlayingState(false);
    }
}

// The play button shows Pause while a message plays.
void CHistoryDlg::ShowPlayingState(bool playing) {
    m_play.SetPlaying(playing);
}
