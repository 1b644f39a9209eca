#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CMessageFromHistory.h"
#include "history/IncomingVoiceMessage.h"
#include "history/SharedItemLock.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/ui/conversation/history/HistoryWindowFixture.h"

namespace {

using namespace plat;

// The replay down the list over the real history: the recording controller is handed each replay message to play,
// and the test ends a message as the audio side does, through the window's end of playback.
class HistoryReplay : public test::HistoryWindowFixture {
protected:
    HistoryReplay() {
        m_client.On<&CClient::PlayStoredMessage>([this](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
            const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
            m_played.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
            return true;
        });
    }

    // A voice message from bob stored with its payload, unread unless said otherwise; without packets none is
    // stored and its replay fails.
    std::shared_ptr<CHistoryItem> Voice(bool withPayload = true, bool read = false) {
        auto item = history_test::StoreIncomingVoice(*m_history->GetStorage(), m_bob, NextMinute(), withPayload, read);
        if (!read) {
            m_list->AddNewMessageRef(m_bob, item->GetHistoryId());
        }
        return item;
    }
    // The history ids of the records the controller was handed to play, in order.
    std::vector<std::string> Played() {
        m_ui.RunUntilIdle();
        return m_played;
    }
    // What the audio side does at the end of the message that plays, on a thread of its own.
    void EndMessage() {
        const auto forwarder = m_ui.OnUi([&] { return m_window->GetEndForwarder(); });
        ASSERT_TRUE(forwarder);
        forwarder->OnPlayed();
        m_ui.RunUntilIdle();
    }
    bool Playing() {
        return m_ui.OnUi([&] { return m_window->IsPlaying(); });
    }
    static std::vector<std::string> Ids(const HistoryItemList& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) {
            ids.push_back(item->GetHistoryId());
        }
        return ids;
    }
    void Press(void (CHistoryDlg::*button)()) {
        m_ui.OnUi([&] { (m_window.get()->*button)(); });
        m_ui.RunUntilIdle();
    }

    std::vector<std::string> m_played;
};

// Previous, Play/Pause and Next as the play button hands them on.
TEST_F(HistoryReplay, OnePlayGoesDownTheVoiceRowsAndKeepsPlayingPastTheLastUntilPlayPause) {
    const HistoryItemList voices{Voice(), Voice(), Voice()};
    StoreTexts(1, L"after ");
    Open(m_bob);
    ASSERT_EQ(RowCount(), 4);
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 3);
    SelectOnly({0});
    Press(&CHistoryDlg::OnPlayPause);
    EXPECT_EQ(Played(), Ids({voices[0]}));
    EndMessage();
    EndMessage();
    EXPECT_EQ(Played(), Ids(voices));
    EndMessage();
    EXPECT_EQ(Played(), Ids(voices)) << "only a text row follows";
    EXPECT_TRUE(Playing());
    m_ui.RunFor(1000);
    EXPECT_TRUE(Playing());
    for (const auto& stored : StoredOf(m_bob)) {
        EXPECT_TRUE(stored->IsRead()) << stored->GetTitle({});
    }
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 0);
    Press(&CHistoryDlg::OnPlayPause);
    EXPECT_FALSE(Playing());
}

TEST_F(HistoryReplay, PreviousEarlyInAMessageGoesToTheVoiceRowBeforeOrPastATextRowRestartsTheCurrentOne) {
    const auto first = Voice(true, true);
    StoreTexts(1, L"between ");
    const auto third = Voice(true, true);
    const auto fourth = Voice(true, true);
    Open(m_bob);
    ASSERT_EQ(RowCount(), 4);
    m_ui.OnUi([&] { m_window->PlayById(fourth->GetHistoryId()); });
    EXPECT_EQ(Played(), Ids({fourth}));
    Press(&CHistoryDlg::OnPrevious);
    EXPECT_EQ(Played(), Ids({fourth, third}));
    Press(&CHistoryDlg::OnPrevious);
    EXPECT_EQ(Played(), Ids({fourth, third, third})) << "the text row above gives the current row again";
    Press(&CHistoryDlg::OnNext);
    EXPECT_EQ(Played(), Ids({fourth, third, third, fourth}));
    EXPECT_NE(first, nullptr);
}

TEST_F(HistoryReplay, PlayByIdOfAnOlderRecordShowsTheFullHistoryAndAnUnknownIdPlaysNothing) {
    const auto old = Voice(true, true);
    StoreTexts(30);
    Open(m_bob);
    ASSERT_EQ(RowCount(), 26);
    m_ui.OnUi([&] { m_window->PlayById("0123456789abcdef0123456789abcdef"); });
    EXPECT_TRUE(Played().empty());
    m_ui.OnUi([&] { m_window->PlayById(old->GetHistoryId()); });
    EXPECT_EQ(Played(), Ids({old}));
    EXPECT_EQ(RowCount(), 31);
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
}

// Fault: the current message of a failed replay is empty, and Next asked again for the same row without end.
TEST_F(HistoryReplay, AReplayThatFailsWhilePlayingSkipsToTheNextVoiceRowOnce) {
    const auto good = Voice(true, true);
    const auto broken = Voice(false, true);
    const auto after = Voice(true, true);
    Open(m_bob);
    ASSERT_EQ(RowCount(), 3);
    m_ui.OnUi([&] { m_window->PlayById(good->GetHistoryId()); });
    EndMessage();
    EXPECT_EQ(Played(), Ids({good, after}));
    EndMessage();
    m_ui.RunFor(1000);
    EXPECT_EQ(Played(), Ids({good, after}));
}

TEST_F(HistoryReplay, PlayItemPlaysOneMessageAndTheTimerEndsThePlayingAfterIt) {
    const HistoryItemList voices{Voice(true, true), Voice(true, true)};
    Open(m_bob);
    m_ui.OnUi([&] { m_window->PlayItem(voices[0]); });
    EXPECT_EQ(Played(), Ids({voices[0]}));
    EndMessage();
    m_ui.RunFor(200);
    EXPECT_EQ(Played(), Ids({voices[0]}));
    EXPECT_FALSE(Playing());
}

TEST_F(HistoryReplay, StopPlaybackStopsTheCurrentMessage) {
    const auto voice = Voice(true, true);
    Open(m_bob);
    m_ui.OnUi([&] { m_window->PlayById(voice->GetHistoryId()); });
    ASSERT_EQ(Played(), Ids({voice}));
    m_ui.OnUi([&] { m_window->StopPlayback(); });
    ASSERT_EQ(m_client.Calls<&CClient::StopHistoryMessage>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::StopHistoryMessage>()),
              std::get<0>(m_client.LastArgs<&CClient::PlayStoredMessage>()));
    EXPECT_FALSE(Playing());
}

// The audio side may pass the forwarder's check just as the window switches it off at its end and goes: the end it
// then tells reaches neither the window nor its object (enabled again here to stand for that thread).
TEST_F(HistoryReplay, AnEndToldAfterTheWindowWentTouchesNothingOfIt) {
    const auto voice = Voice(true, true);
    Open(m_bob);
    m_ui.OnUi([&] { m_window->PlayById(voice->GetHistoryId()); });
    ASSERT_EQ(Played(), Ids({voice}));
    const auto forwarder = m_ui.OnUi([&] { return m_window->GetEndForwarder(); });
    ASSERT_TRUE(forwarder);
    const std::weak_ptr<CHistoryDlg> gone = m_window;
    m_ui.OnUi([&] {
        DestroyWindow(m_frame);
        m_window.reset();
    });
    m_ui.RunUntilIdle();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(forwarder->IsEnabled());
    forwarder->SetEnabled(true);
    forwarder->OnPlayed();
    m_ui.RunUntilIdle();
    EXPECT_EQ(Played(), Ids({voice}));
}

// The sender's name as typed, though the menu would take "&" for a mnemonic.
TEST_F(HistoryReplay, TalkToNamesTheSenderOfTheSelectedVoiceMessageAsTypedAndBringsThemToFront) {
    m_bob->SetProfileFullName(L"Bob & Co");
    Voice(true, true);
    StoreTexts(1);
    Open(m_bob);
    const auto firstItem = [&](int row) {
        SelectOnly({row});
        return m_ui.OnUi([&] {
            const HMENU menu = LoadMenu(CHistoryDlg::kMenu);
            const HMENU popup = GetSubMenu(menu, CHistoryDlg::kHistoryPopup);
            m_window->PrepareMenu(popup);
            const std::wstring text = GetMenuString(popup, 0, MF_BYPOSITION);
            DestroyMenu(menu);
            return text;
        });
    };
    EXPECT_EQ(firstItem(0), L"Talk to Bob && Co");
    EXPECT_EQ(firstItem(1), L"Mark as Read") << "a text names no sender to talk to";
    SelectOnly({0});
    Command(CHistoryDlg::kTalkTo);
    ASSERT_EQ(m_client.Calls<&CClient::BringToFront>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::BringToFront>()), m_bob);
}

// Incoming voice: the contact's unread marks follow the flag.
TEST_F(HistoryReplay, MarkingIncomingVoiceUpdatesTheContactsMarks) {
    const auto voice = Voice(true, true);
    Open(m_bob);
    SelectOnly({0});
    Command(CHistoryDlg::kMarkUnread);
    ASSERT_EQ(m_client.Calls<&CClient::UpdateUnreadReference>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::UpdateUnreadReference>())->GetHistoryId(), voice->GetHistoryId());
    EXPECT_FALSE(StoredOf(m_bob).front()->IsRead());
}

}  // namespace
