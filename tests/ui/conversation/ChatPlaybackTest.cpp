/*
 * Follows a request made by the chat page through the window and the real history to the recording
 * controller, and back to the page's play buttons. A test stores an item, opens bob's
 * conversation, calls the external function the page's script would call and lets the threads
 * settle. It then compares what was played, stopped or opened with the calls the page received.
 * The end of a message is reported from another thread, and one test does so after the window is
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controller/ReplayProgress.h"
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "foundation/CCustomization.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CMessageFromHistory.h"
#include "history/HistoryTime.h"
#include "platform/kernel/Time.h"
#include "tests/ui/conversation/ChatHistoryFixture.h"

namespace {

using namespace plat;
using conversation_test::ChatHistoryFixture;

// The page's requests over the real history: the recording controller is handed each replay message to play, and
// the test ends a message as the audio side does, through the window's end of playback on a thread of its own.
class ChatPlayback : public ChatHistoryFixture {
protected:
    ChatPlayback() {
        m_client.On<&CClient::PlayStoredMessage>([this](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
            const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
            // A message that isn't a replay, or has no item, is noted as "?", so it shows up in
            // the comparison instead of crashing the handler.
            m_played.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
            if (m_attachProgress) {
                m_progress.Attach(*message);
            }
            return true;
        });
        m_client.On<&CClient::StopHistoryMessage>([this](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
            const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
            m_stopped.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
            return true;
        });
    }

    // Goes through the view's external call, as a click on the page does, so the argument handling
    // is tested too.
    void Play(const std::shared_ptr<CHistoryItem>& item) {
        Json::Value arguments(Json::arrayValue);
        arguments.append(item->GetHistoryId());
        Request([&] { View().CallExternal("StartPlayback", arguments); });
    }
    void Request(const std::function<void()>& call) {
        m_ui.OnUi(call);
        Settle();
    }
    // The history's worker answers, the dispatcher and the window's posts run.
    void Settle() {
        // Work done in one round can queue more for the next, such as an answer from the history
        // that leads to a post to the window, so one round wouldn't do.
        for (int i = 0; i < 3; ++i) {
            m_ui.RunFor(100);
            m_ui.RunUntilIdle();
        }
    }
    // The forwarder is fetched on the UI thread but called from another one, which is joined
    // before the window's posts are run. A failed ASSERT_TRUE leaves only this helper, not the
    // test that called it.
    void EndPlaying() {
        const auto forwarder = m_ui.OnUi([&] { return Dialog().GetEndForwarder(); });
        ASSERT_TRUE(forwarder);
        std::thread([&] { forwarder->OnPlayed(); }).join();
        m_ui.RunUntilIdle();
    }
    std::vector<std::vector<std::string>> Statuses() { return ArgumentsOf("updatePlaybackStatus"); }
    void Interact(const std::shared_ptr<CHistoryItem>& item, const char* mode) {
        Request([&] {
            Json::Value arguments(Json::arrayValue);
            arguments.append(item->GetHistoryId());
            arguments.append(mode);
            View().CallExternal("RequestInteractive", arguments);
        });
    }

    std::vector<std::string> m_played;
    std::vector<std::string> m_stopped;
    // Read when a message is handed over for playing, so a test has to set it before Play.
    bool m_attachProgress = false;
    controller::ReplayProgress m_progress;
};

// Asks for the second message without ending the first. The first button must turn back before the
// second turns on, so the statuses are compared in order: first true, first false, second true.
TEST_F(ChatPlayback, ASecondMessageRequestedWhileOnePlaysStopsTheFirstAndFlipsBothButtons) {
    const auto first = Voice();
    const auto second = Voice();
    Open(m_bob);
    Play(first);
    EXPECT_EQ(m_played, std::vector<std::string>{first->GetHistoryId()});
    Play(second);
    EXPECT_EQ(m_played, (std::vector<std::string>{first->GetHistoryId(), second->GetHistoryId()}));
    EXPECT_EQ(m_stopped, std::vector<std::string>{first->GetHistoryId()});
    EXPECT_EQ(Statuses(), (std::vector<std::vector<std::string>>{{first->GetHistoryId(), "true"},
                                                                 {first->GetHistoryId(), "false"},
                                                                 {second->GetHistoryId(), "true"}}));
    for (const auto& item : {first, second}) {
        EXPECT_TRUE(m_history->FindItem(item->GetHistoryId())->IsRead());
    }
    // Each Voice added one new message for bob; playing both has to bring the count from 2 to 0.
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 0);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ between cases.
struct EndCase {
    const char* name;
    bool progressAttached;
};

class AtTheEndOfPlayback : public ChatPlayback, public ::testing::WithParamInterface<EndCase> {};

// The button has to turn back exactly once at the end, whether or not the controller's progress is
// attached to the same message.
TEST_P(AtTheEndOfPlayback, TheButtonShowsPlayAgain) {
    m_attachProgress = GetParam().progressAttached;
    const auto voice = Voice();
    Open(m_bob);
    Play(voice);
    ASSERT_EQ(m_played, std::vector<std::string>{voice->GetHistoryId()});
    EndPlaying();
    EXPECT_EQ(Statuses(), (std::vector<std::vector<std::string>>{{voice->GetHistoryId(), "true"},
                                                                 {voice->GetHistoryId(), "false"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtTheEndOfPlayback,
                         ::testing::Values(EndCase{"Alone", false}, EndCase{"WithTheControllersProgress", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers two ways to have nothing to play: an item that is stored but has no packets, and an id
// the history doesn't know. Neither may reach the controller or change a button on the page.
TEST_F(ChatPlayback, AReplayWithNothingStoredOrAnIdNoLongerFoundStartsNothing) {
    const auto empty = Voice(false);
    Open(m_bob);
    Play(empty);
    Request([&] { Dialog().RequestPlayback("no-such-id"); });
    EXPECT_EQ(m_played, std::vector<std::string>{});
    EXPECT_EQ(Statuses(), std::vector<std::vector<std::string>>{});
}

TEST_F(ChatPlayback, StopPlaybackStopsTheMessageThatPlays) {
    const auto voice = Voice();
    Open(m_bob);
    // Asked before anything plays, so the controller must not be told to stop; the same request
    // after Play has to name the voice message.
    Request([&] { View().CallExternal("StopPlayback", Json::Value(Json::arrayValue)); });
    EXPECT_EQ(m_stopped, std::vector<std::string>{}) << "nothing plays";
    Play(voice);
    Request([&] { View().CallExternal("StopPlayback", Json::Value(Json::arrayValue)); });
    EXPECT_EQ(m_stopped, std::vector<std::string>{voice->GetHistoryId()});
}

// The audio side may tell the end just as the window goes: nothing of the window is reached.
TEST_F(ChatPlayback, AnEndToldAfterTheWindowWentTouchesNothingOfIt) {
    const auto voice = Voice();
    Open(m_bob);
    Play(voice);
    const auto forwarder = m_ui.OnUi([&] { return Dialog().GetEndForwarder(); });
    ASSERT_TRUE(forwarder);
    // A weak pointer shows that the dialog is really destroyed, although the test still holds its
    // forwarder.
    const std::weak_ptr<CTextingDialog> gone = m_dialog;
    m_ui.OnUi([&] {
        DestroyWindow(m_window);
        m_dialog.reset();
    });
    m_ui.RunUntilIdle();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(forwarder->IsEnabled());
    // Switched back on by hand to stand for an end that got past the flag just before it was
    // cleared. Even then the forwarder must not reach the destroyed dialog; the test passes by
    // getting through this.
    forwarder->SetEnabled(true);
    std::thread([&] { forwarder->OnPlayed(); }).join();
    m_ui.RunUntilIdle();
}

// Counts requests on one picture: the first two open nothing, the third opens the viewer once, and
// the fourth doesn't open it again. Marking as read is checked after the third.
TEST_F(ChatPlayback, TheThirdRequestInARowOnAPictureOpensTheViewerAndMarksItRead) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto image =
        std::make_shared<CHistoryItemImage>(true, *m_bob, L"", L"", now, now, "image/png", CHistoryItemImage::kCamera);
    AddStored(image);
    Open(m_bob);
    Interact(image, "");
    Interact(image, "");
    EXPECT_EQ(m_client.Calls<&CClient::OnSharedImageReceived>(), 0u);
    Interact(image, "");
    ASSERT_EQ(m_client.Calls<&CClient::OnSharedImageReceived>(), 1u);
    const auto [contact, shown, key] = m_client.LastArgs<&CClient::OnSharedImageReceived>();
    EXPECT_EQ(contact, m_bob);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetHistoryId(), image->GetHistoryId());
    EXPECT_EQ(key, L"");
    EXPECT_TRUE(m_history->FindItem(image->GetHistoryId())->IsRead());
    Interact(image, "");
    EXPECT_EQ(m_client.Calls<&CClient::OnSharedImageReceived>(), 1u);
}

// The mode decides where the map appears: "browser" opens the link outside and leaves the page
// alone, "map" calls activateMap on the page and opens nothing more. One request is enough for
// each, unlike for a picture.
TEST_F(ChatPlayback, ALocationOpensItsMapLinkInTheBrowserElseOnThePage) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto location =
        std::make_shared<CLocationHistoryItem>(*m_bob, L"", L"", 59.437, 24.7536, 10.0, L"here", now, 7u, "server-7");
    // Set to unread explicitly, so the later IsRead check proves that the request changed it.
    location->SetRead(false);
    AddStored(location);
    Open(m_bob);
    Interact(location, "browser");
    EXPECT_TRUE(m_history->FindItem(location->GetHistoryId())->IsRead());
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], location->GetMapLink(CCustomization().GetMapUrl()));
    EXPECT_EQ(ArgumentsOf("activateMap"), std::vector<std::vector<std::string>>{});
    Interact(location, "map");
    // The inner list holds the id alone, so activateMap is expected with a single argument.
    EXPECT_EQ(ArgumentsOf("activateMap"), std::vector<std::vector<std::string>>{{location->GetHistoryId()}});
    EXPECT_EQ(m_opened.size(), 1u);
}

}  // namespace
