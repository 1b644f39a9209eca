/*
 * Replays voice messages and opens maps and pictures that were asked for in the page. A replay
 * takes several steps: OnPlaybackRequest queues the pending id with the history, OnReplayReady
 * takes the answer into m_prepared and posts a message, and OnPlaybackStarted moves it to
 * m_playing and plays it. OnPlaybackEnded then tells the page that it is over. m_pendingPlayback
 * decides which answer counts, and ShowPlaying reads m_playing, so the order in which these fields
 * change matters.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/CMessageFromHistory.h"
#include "platform/ui/MessageQueue.h"
#include "ui/conversation/chat/MessageRendering.h"
#include "ui/conversation/chat/ScriptCall.h"
#include "ui/conversation/chat/TextingHistoryListener.h"
#include "ui/kit/thread/PlayEndForwarder.h"

// The page's requests: voice messages replayed from the history through the controller, maps and pictures.

using namespace plat;

namespace {

// The third request in a row on one picture opens it.
constexpr LPARAM kOpenImageCount = 2;

}  // namespace

LRESULT CTextingDialog::OnPlaybackRequest(UINT, WPARAM wParam, LPARAM, bool&) {
    if (wParam == kStopPlaybackRequest) {
        // m_playing stays set after a stop, so ShowPlaying can still name the message to the page.
        if (m_playing) {
            m_client->StopHistoryMessage(m_playing);
        }
        return 0;
    }
    const auto history = m_historyManager();
    if (m_pendingPlayback.empty() || !history) {
        return 0;
    }
    if (const auto item = history->FindItem(m_pendingPlayback)) {
        history->QueueRequest(item, m_listener);
    } else {
        // With the id cleared, OnReplayReady turns away an answer that is still on its way.
        m_pendingPlayback.clear();
    }
    return 0;
}

// The answers to every window's replay requests come here: only the one asked for last is taken.
void CTextingDialog::OnReplayReady(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) {
    auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
    // A message of another type, or one without a history item, ends up as a null item and is
    // dropped below.
    const auto item = replay ? replay->GetPlayedItem() : nullptr;
    if (!item || m_pendingPlayback.empty() || item->GetHistoryId() != m_pendingPlayback) {
        return;
    }
    if (!item->IsRead()) {
        if (const auto history = m_historyManager()) {
            history->SetItemRead(item, true);
        }
        const auto list = m_buddyList();
        // The contact's own reference to the message goes too, so that the contact list and the
        // history agree that it was read.
        if (const auto contact = list ? list->FindByKey(item->GetContactId()) : nullptr) {
            list->RemoveHistoryMessageRef(contact, item->GetHistoryId());
        }
    }
    m_prepared = std::move(replay);
    if (!failed) {
        PostMessage(UM_CHAT_PLAYBACK_STARTED);
    }
}

// A forwarder per message, the one before cut off, so that the end of a message no longer playing does nothing.
LRESULT CTextingDialog::OnPlaybackStarted(UINT, WPARAM, LPARAM, bool&) {
    if (!m_prepared) {
        return 0;
    }
    if (m_playing) {
        m_client->StopHistoryMessage(m_playing);
        // Has to run before m_playing is replaced, since ShowPlaying takes the id from it.
        ShowPlaying(false);
    }
    m_playing = std::move(m_prepared);
    m_prepared.reset();
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    // The callback holds the window only weakly, so a message that ends after the window is gone
    // does nothing and doesn't keep it alive.
    m_forwarder = kit::MakePlayEndForwarder(*m_uiThread, m_hWnd, [self = weak_from_this()] {
        if (const auto dialog = self.lock()) {
            dialog->OnPlaybackEnded();
        }
    });
    // Set before playing starts, so that the end of even a very short message is reported.
    m_playing->SetEndNotify(m_forwarder);
    // A message without stored packets is not played, and the page is not told that it started.
    if (m_playing->HasStoredPackets()) {
        m_client->PlayStoredMessage(m_playing);
        ShowPlaying(true);
    }
    return 0;
}

void CTextingDialog::OnPlaybackEnded() {
    // When a prepared replay is waiting, OnPlaybackStarted reports the end of the old one itself.
    if (m_playing && !m_prepared) {
        ShowPlaying(false);
    }
}

void CTextingDialog::ShowPlaying(bool playing) {
    const auto item = m_playing ? m_playing->GetPlayedItem() : nullptr;
    // The id becomes part of a script call, so one that is not page-safe is left out and the page
    // isn't told.
    if (item && conversation::IsPageSafeId(item->GetHistoryId())) {
        CallScript(conversation::MakeScriptCall("updatePlaybackStatus", Utf8ToWide(item->GetHistoryId()),
                                                playing ? L"true" : L"false"));
    }
}

LRESULT CTextingDialog::OnActivate(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const auto history = m_historyManager();
    const auto item = history && !m_interactiveId.empty() ? history->FindItem(m_interactiveId) : nullptr;
    if (!item) {
        return 0;
    }
    if (const auto* location = dynamic_cast<const CLocationHistoryItem*>(item.get())) {
        if (wParam != 0) {
            const auto customization = m_client->GetCustomization();
            // Without a customization from the client, a default-constructed one supplies the map
            // address.
            m_openUrl(location->GetMapLink(customization ? customization->GetMapUrl() : CCustomization().GetMapUrl()));
        } else if (conversation::IsPageSafeId(item->GetHistoryId())) {
            CallScript(conversation::MakeScriptCall("activateMap", Utf8ToWide(item->GetHistoryId())));
        }
    } else if (const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item);
               image && lParam == kOpenImageCount) {
        // lParam counts the repeats from 0, so requests on one picture carry 0, 1, 2, 3 and the
        // third alone opens it; the others just mark it read below.
        m_client->OnSharedImageReceived(FindContact(m_conversations.CurrentKey()), image, std::wstring());
    }
    if (!item->IsRead()) {
        history->SetItemRead(item, true);
    }
    return 0;
}
