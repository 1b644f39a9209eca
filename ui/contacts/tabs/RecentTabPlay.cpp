#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "history/CRecentItem.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/kit/thread/PlayEndForwarder.h"
#include "ui/kit/thread/UiThread.h"

// Playing a conversation's unanswered voice message from its row's button, which the same button stops. The history
// worker prepares the message and the audio side tells its end; both reach the tab through the dispatcher.

// The stop button of the row that plays stops whatever plays from the tab.
bool CRecentTabDlg::OnPlayClick(const CRecentItem& entry, const Item& partner) {
    const auto history = m_client.GetHistoryManager();
    const auto unanswered = history ? history->GetFirstUnanswered(entry.GetKey()) : nullptr;
    if (!unanswered) {
        return false;
    }
    if (!m_replay.GetKey().empty()) {
        StopPlaying();
        return true;
    }
    const std::uint64_t request = m_replay.Begin(entry.GetKey(), partner);
    const std::weak_ptr<CRecentTabDlg> self = weak_from_this();
    kit::UiThread& ui = *m_services.uiThread;
    const plat::HWND window = m_hWnd;
    history->QueueRequest(
        unanswered, std::make_shared<contactsui::RecentReplayRequest>(
                        request, [self, &ui, window](std::uint64_t number,
                                                     std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
                            ui.PostFor(window, [self, number, message = std::move(message), failed] {
                                if (const auto tab = self.lock()) {
                                    tab->OnReplayReady(number, message, failed);
                                }
                            });
                        }));
    Redraw();
    return true;
}

void CRecentTabDlg::StopPlaying() {
    DisableForwarder();
    if (m_message) {
        m_client.StopHistoryMessage(m_message);
        m_message.reset();
    }
    m_replay.Clear();
    Redraw();
}

// A message prepared for a request no longer current is dropped; a failure sounds the error and the button returns
// to play. A message with no voice stored is a failure too: played, its end would never come and the row would
// keep its stop button.
void CRecentTabDlg::OnReplayReady(std::uint64_t request, const std::shared_ptr<MESSAGING::CMessageBase>& message,
                                  bool failed) {
    auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
    switch (m_replay.OnReady(request, failed || !replay || !replay->HasStoredPackets())) {
        case contactsui::RecentReplay::Ready::kDrop:
            return;
        case contactsui::RecentReplay::Ready::kFailed:
            m_client.PlayNotificationSound(kFailureSound);
            Redraw();
            return;
        case contactsui::RecentReplay::Ready::kPlay:
            Play(std::move(replay));
            return;
    }
}

// A forwarder per message, the one before cut off, so that the end of a message no longer current does nothing.
void CRecentTabDlg::Play(std::shared_ptr<CMessageFromHistory> message) {
    DisableForwarder();
    m_client.StopHistoryMessage(message);
    m_message = std::move(message);
    m_forwarder = kit::MakePlayEndForwarder(*m_services.uiThread, m_hWnd, [self = weak_from_this()] {
        if (const auto tab = self.lock()) {
            tab->OnPlayFinished();
        }
    });
    const auto record = m_message->GetPlayedItem();
    const auto list = m_client.GetBuddyList();
    if (record && !record->IsRead() && list) {
        list->RemoveHistoryMessageRef(m_message->GetRecipient(), record->GetHistoryId());
    }
    m_message->SetEndNotify(m_forwarder);
    m_message->Rewind();
    m_client.PlayStoredMessage(m_message);
    Redraw();
}

void CRecentTabDlg::OnPlayFinished() {
    DisableForwarder();
    m_message.reset();
    m_replay.Clear();
    Redraw();
}

void CRecentTabDlg::DisableForwarder() {
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
}
