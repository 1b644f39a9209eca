/*
 * Checks the playback gain dialog from its parts up to the running window: the value text, the
 * layout arithmetic, the choice of candidate messages, and then the dialog driven by keys, clicks
 * and drags. The fixture builds a contact list and a history on a virtual clock and hands both to
 * a recording client, which the dialog is opened over through PlaybackGainRun. Moving the slider
 * writes the gain to the list, and the Test button makes the client play a stored message, so the
 * tests read back the list, the controls, the client's call counts and m_played. Language and
 * messages are put in place before Open, so that the dialog finds them as it starts.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLanguageMngWin32.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Time.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/PlaybackGainRun.h"
#include "ui/dialogs/gain/CPlaybackAmplifierSimpleDlg.h"
#include "ui/dialogs/gain/GainTestCandidates.h"
#include "ui/dialogs/gain/PlaybackGainLayout.h"
#include "ui/kit/thread/UiThread.h"

namespace {

using namespace plat;
namespace gain = dialogs::playback_gain;
using Dialog = CPlaybackAmplifierSimpleDlg;

// Unix seconds. The clock takes milliseconds, so its users multiply by 1000, and Voice adds whole
// minutes to this base.
constexpr std::int64_t kNow = 1700000000;

TEST(PlaybackGainText, AlwaysCarriesItsSignAfterOneBlank) {
    // Zero takes the plus sign too, so the text has a sign at each position of the slider.
    const struct {
        int gain;
        const wchar_t* text;
    } kTexts[] = {{0, L" +0 dB"}, {-20, L" -20 dB"}, {20, L" +20 dB"}, {1, L" +1 dB"}, {-1, L" -1 dB"}};
    for (const auto& test : kTexts) {
        EXPECT_EQ(gain::ValueText(test.gain), test.text) << test.gain;
    }
}

TEST(PlaybackGainLayout, TheRowOfTheSliderAboveTheButtonsWithTwelvePixelsAround) {
    // The widths add up to 440 and the five gaps of 12 to 60, so the client is 500 wide: caption
    // 12 to 112, value 124 to 164, slider 176 to 401, test button 413 to 488, then the right
    // margin. Down the window it is 12 + 42 + 12 + 23 + 12 = 101. The least width comes out as
    // 388.
    gain::Measures measures;
    measures.button = {75, 23};
    measures.trackbar = {225, 42};
    measures.captionWidth = 100;
    measures.valueWidth = 40;
    const gain::Layout layout = gain::ComputeLayout(measures);
    EXPECT_EQ(layout.client.cx, 75 + 225 + 40 + 100 + 60);
    EXPECT_EQ(layout.client.cy, 42 + 23 + 36);
    EXPECT_EQ(layout.minimumWidth, layout.client.cx - 112);
    // Items lower than the slider are centred on it: (42 - 23) / 2 is 9 in whole pixels, so they
    // run from 21 to 44.
    const int rowTop = 12 + (42 - 23) / 2;
    EXPECT_EQ(layout.caption, (RECT{12, rowTop, 112, rowTop + 23}));
    EXPECT_EQ(layout.value, (RECT{124, rowTop, 164, rowTop + 23}));
    EXPECT_EQ(layout.test, (RECT{500 - 87, rowTop, 500 - 12, rowTop + 23}));
    EXPECT_EQ(layout.trackbar, (RECT{176, 12, 500 - 99, 54}));
    // The button row starts one gap below the slider, at 12 + 42 + 12 = 66. Cancel shares the left
    // and right edges of the test button above it, and OK ends 12 pixels before Cancel, level with
    // the slider's right end.
    EXPECT_EQ(layout.cancel, (RECT{500 - 87, 66, 500 - 12, 89}));
    EXPECT_EQ(layout.ok, (RECT{500 - 174, 66, 500 - 99, 89}));
}

// alice's contact list with bob and carol and her real history in a folder of its own, the built-in English
// texts, on the UI harness and the virtual clock; the recording controller is handed each test message to play.
class PlaybackGainDlgTest : public ::testing::Test {
protected:
    // The contacts take the list's model lock, so the list has to exist first. Members are
    // initialised in the order of their declaration, which is why m_client, m_list and the
    // contacts are declared in that order.
    PlaybackGainDlgTest()
        : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices())),
          m_bob(std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr())),
          m_carol(std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr())) {
        m_clock->SetUnixMs(kNow * 1000);
        // No language file can be found under this folder, which leaves the manager with its
        // built-in texts.
        SetLanguage(std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        for (const auto& contact : {m_bob, m_carol}) {
            contact->SetInList(true);
            EXPECT_TRUE(m_list->AddItem(contact));
        }
        m_history =
            std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
        // The history loads in the background, so the clock is driven until it reports that it is
        // done; storing or asking earlier would meet a half-loaded history. The check is an EXPECT
        // because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return !m_history->IsLoading(); }, 30000));
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
        // Notes the history id, so that a test can tell which stored message was played and how
        // often. A message that does not come from the history, or has no item, is noted as "?"
        // and shows up as a mismatch instead of a null access.
        m_client.On<&CClient::PlayStoredMessage>([this](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
            const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
            m_played.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
            return true;
        });
        // Comes last, when the client already answers for the list, the language and the history
        // that a dialog will ask for.
        m_run.emplace(m_ui);
    }
    ~PlaybackGainDlgTest() override {
        // The dialog goes while the history it asked still stands.
        m_run.reset();
        // The client was handed the history as a result, so that is replaced with null before the
        // fixture lets go of its own pointer; otherwise the client could keep the manager alive
        // past this point.
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_client.ClearJournal();
        m_history.reset();
    }

    // A test may call this again before Open to replace the English texts set by the constructor.
    void SetLanguage(const std::shared_ptr<LNG::CLanguageMngWin32>& language) {
        m_client.SetResult<&CClient::GetLanguage>(language);
    }
    // A voice message stored from `from`, unread unless said otherwise; without payload its load fails.
    std::shared_ptr<CHistoryItem> Voice(const std::shared_ptr<BUDDY_::CBuddy>& from, bool withPayload = true,
                                        bool read = false) {
        // The clock moves on before the message is stored, so each one has a time of its own: the
        // first at kNow + 60 seconds, the second at kNow + 120.
        m_clock->SetUnixMs((kNow + 60LL * ++m_minute) * 1000);
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        auto item = history_test::StoreIncomingVoice(*m_history->GetStorage(), from, now, withPayload, read);
        // The unread state lives in two places, the stored item and the contact list's references.
        // Without this reference the list would not count the message as new.
        if (!read) {
            m_list->AddNewMessageRef(from, item->GetHistoryId());
        }
        return item;
    }
    // Opens the dialog for `contact` over the owner; its window once it runs and the history answered.
    HWND Open(const std::shared_ptr<BUDDY_::CItem>& contact) {
        const HWND dialog = m_run->Open(&m_client, contact);
        // The window exists before the history has answered, and the state of the Test button
        // depends on that answer, so tests must not look at it earlier.
        Settle();
        return dialog;
    }
    // Lets the history's worker answer and the dialog take its posts.
    void Settle() {
        // The answer crosses from the worker's thread to the UI thread. Several short rounds let a
        // reply that arrives during one of them be taken in the next.
        for (int i = 0; i < 5; ++i) {
            m_ui.RunFor(100);
        }
    }
    INT_PTR Result() { return m_run->Result(); }
    Dialog& Shown() { return m_run->Dialog(); }
    // What the audio side does at the end of the test that plays, on a thread of its own.
    void EndPlayback() {
        // The forwarder belongs to the test playing at this moment, so it is fetched on the UI
        // thread, where the dialog changes it.
        const auto forwarder = m_ui.OnUi([&] { return Shown().GetEndForwarder(); });
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(forwarder);
        // Joined before the loop runs, so whatever OnPlayed posted is already queued when
        // RunUntilIdle starts.
        std::thread([forwarder] { forwarder->OnPlayed(); }).join();
        m_ui.RunUntilIdle();
    }
    RECT WindowRect(HWND window) {
        return m_ui.OnUi([&] {
            RECT rect{};
            GetWindowRect(window, &rect);
            return rect;
        });
    }
    // The window's rectangle after a drag of `edge` to `asked`.
    RECT Dragged(HWND window, UINT edge, RECT asked) {
        // WM_SIZING carries a pointer to the proposed rectangle, and the dialog corrects it in
        // place. SendMessage returns only after that, so the by-value parameter can be handed over
        // and then returned. The message merely proposes a size and does not resize the window, so
        // drags in a row all start from the same one.
        m_ui.OnUi([&] { SendMessage(window, WM_SIZING, edge, reinterpret_cast<LPARAM>(&asked)); });
        return asked;
    }

    plat::ScopedVirtualClock m_clock;
    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<CHistoryManager> m_history;
    // Built from the clock, so m_clock has to be declared above it.
    test::UiHarness m_ui{*m_clock};
    // Declared after the harness it runs on. Optional, because the destructor has to end it ahead
    // of the history.
    std::optional<test::PlaybackGainRun> m_run;
    std::vector<std::string> m_played;
    // Minutes used up by Voice, one for each stored message.
    int m_minute = 0;
};

// Each of the three rejected items fails one condition only: one is still being written, one is a
// text, and one is from carol. The name is asked for as "BOB" while the contact is "bob".
TEST_F(PlaybackGainDlgTest, TheCandidatesAreTheContactsFinishedIncomingVoiceMessagesWhateverTheNamesCase) {
    const auto kept = Voice(m_bob);
    const auto writing = Voice(m_bob);
    writing->SetInProgress(true);
    const auto text = std::make_shared<CTextMessageHistoryItem>(m_bob, L"", L"", L"hello", FILETIME{});
    const auto carols = Voice(m_carol);
    const auto candidates = dialogs::GainTestCandidates({kept, writing, text, carols}, L"BOB");
    // Copied into a vector, so that the comparison also covers the order and the count, whatever
    // container the function returns.
    EXPECT_EQ(std::vector<std::shared_ptr<CHistoryItem>>(candidates.begin(), candidates.end()),
              std::vector<std::shared_ptr<CHistoryItem>>{kept});
}

TEST_F(PlaybackGainDlgTest, OpensAtTheStoredGainWithTheContactsNameAndTheEnglishTexts) {
    m_list->SetAmplification(L"bob", -6);
    const HWND dialog = Open(m_bob);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(m_ui.Text(dialog), L"Adjust volume for bob");
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kCaption), L"Playback amplifier");
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kValue), L" -6 dB");
    EXPECT_EQ(m_ui.Send(dialog, Dialog::kSlider, TBM_GETPOS), -6);
    EXPECT_EQ(m_ui.Send(dialog, Dialog::kSlider, TBM_GETRANGEMIN), -20);
    EXPECT_EQ(m_ui.Send(dialog, Dialog::kSlider, TBM_GETRANGEMAX), 20);
    // The range from -20 to 20 spans 40 dB, and 40 / 2 + 1 = 21 counts the ticks at both ends.
    EXPECT_EQ(m_ui.Send(dialog, Dialog::kSlider, TBM_GETNUMTICS), 21) << "a tick every 2 dB";
    EXPECT_EQ(m_ui.Text(dialog, IDOK), L"OK");
    EXPECT_EQ(m_ui.Text(dialog, IDCANCEL), L"Cancel");
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Test");
    EXPECT_TRUE(m_ui.IsVisible(dialog));
    // OK without a move must leave the stored -6 as it was.
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    EXPECT_EQ(m_list->GetAmplification(L"bob"), -6);
}

TEST_F(PlaybackGainDlgTest, EveryStepOfTheKeysIsShownAndStoredAtOnce) {
    const HWND dialog = Open(m_bob);
    m_ui.Focus(dialog, Dialog::kSlider);
    // No gain was stored, so the slider starts at 0 and each press adds 1. The list is read after
    // each press, before OK, because the gain is in force while the slider moves.
    for (int gain = 1; gain <= 20; ++gain) {
        m_ui.Press(VK_RIGHT);
        EXPECT_EQ(m_ui.Text(dialog, Dialog::kValue), gain::ValueText(gain));
        EXPECT_EQ(m_list->GetAmplification(L"bob"), gain);
    }
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kValue), L" +20 dB") << "the slider stops at its end";
    // Home jumps to the lower end in one step, and that jump has to be stored like a single step.
    m_ui.Press(VK_HOME);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kValue), L" -20 dB");
    EXPECT_EQ(m_list->GetAmplification(L"bob"), -20);
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kValue), L" -19 dB");
    EXPECT_EQ(m_list->GetAmplification(L"carol"), 0) << "only the dialog's contact";
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    EXPECT_EQ(m_list->GetAmplification(L"bob"), -19) << "OK keeps the new gain";
}

TEST_F(PlaybackGainDlgTest, CancelAndTheCloseCommandRestoreTheGainOfTheOpening) {
    for (const bool byClose : {false, true}) {
        // Set again in each round, so that the second one does not depend on the restore of the
        // first.
        m_list->SetAmplification(L"bob", 4);
        const HWND dialog = Open(m_bob);
        m_ui.Focus(dialog, Dialog::kSlider);
        m_ui.Press(VK_END);
        // The 20 is already stored here, so leaving without OK has to write the 4 back and not
        // merely skip a save.
        EXPECT_EQ(m_list->GetAmplification(L"bob"), 20);
        if (byClose) {
            // Posted, so the call returns at once; Result then runs the loop until it is idle, and
            // the close is handled before the result is read.
            m_ui.OnUi([&] { PostMessage(dialog, WM_CLOSE, 0, 0); });
        } else {
            m_ui.Click(dialog, IDCANCEL);
        }
        EXPECT_EQ(Result(), IDCANCEL) << byClose;
        EXPECT_EQ(m_list->GetAmplification(L"bob"), 4) << byClose;
    }
}

TEST_F(PlaybackGainDlgTest, TheHeightNeverChangesAndTheWidthNeverDropsBelowTheLeast) {
    const HWND dialog = Open(m_bob);
    const RECT opened = WindowRect(dialog);
    const int least = Shown().GetMinimumWidth();
    // The opened window is wider than the least, so in the cases below a width held to the minimum
    // differs from one left alone.
    EXPECT_LT(least, opened.right - opened.left);
    // The edge that is dragged is the one that gives way, and the opposite edge stays put. Pulling
    // the right edge to a width of 10 gives left + least, pulling the left edge gives right -
    // least. A changed height is taken back at the edge that moved, the top for WMSZ_TOP and the
    // bottom for the two lower corners, while the extra 80 of width is kept.
    const struct {
        UINT edge;
        RECT asked;
        RECT expected;
    } kDrags[] = {
        {WMSZ_RIGHT,
         {opened.left, opened.top, opened.left + 10, opened.bottom},
         {opened.left, opened.top, opened.left + least, opened.bottom}},
        {WMSZ_LEFT,
         {opened.right - 10, opened.top, opened.right, opened.bottom},
         {opened.right - least, opened.top, opened.right, opened.bottom}},
        {WMSZ_BOTTOMLEFT,
         {opened.right - 10, opened.top, opened.right, opened.bottom + 50},
         {opened.right - least, opened.top, opened.right, opened.bottom}},
        {WMSZ_TOP, {opened.left, opened.top - 40, opened.right, opened.bottom}, opened},
        {WMSZ_BOTTOMRIGHT,
         {opened.left, opened.top, opened.right + 80, opened.bottom + 80},
         {opened.left, opened.top, opened.right + 80, opened.bottom}},
    };
    for (const auto& test : kDrags) {
        EXPECT_EQ(Dragged(dialog, test.edge, test.asked), test.expected) << test.edge;
    }
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
}

TEST_F(PlaybackGainDlgTest, WithoutStoredVoiceOfTheContactTestStaysDisabled) {
    Voice(m_carol);
    // It is bob's voice message, but its load fails, so being a candidate is not enough to enable
    // the button.
    Voice(m_bob, false);
    m_history->QueueItem(std::make_shared<CTextMessageHistoryItem>(m_bob, L"", L"", L"hello", FILETIME{}));
    const HWND dialog = Open(m_bob);
    EXPECT_FALSE(m_ui.IsEnabled(dialog, Dialog::kTest));
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_TRUE(m_played.empty());
    m_ui.Focus(dialog, Dialog::kSlider);
    // One step down from the initial 0.
    m_ui.Press(VK_LEFT);
    EXPECT_EQ(m_list->GetAmplification(L"bob"), -1) << "the gain is still set";
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
}

// Of bob's messages the first that loads is tried; one whose load fails is passed over.
TEST_F(PlaybackGainDlgTest, TestPlaysBobsStoredMessageAndClearsItsUnreadMark) {
    const auto message = Voice(m_bob);
    // Stored a minute later and unread as well. Its failed load must not clear its mark, so
    // playing the other message takes the count from 2 to 1 and not to 0.
    Voice(m_bob, false);
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 2);
    const HWND dialog = Open(m_bob);
    ASSERT_TRUE(m_ui.IsEnabled(dialog, Dialog::kTest));
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_played, std::vector<std::string>{message->GetHistoryId()});
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 1);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Stop");
    EXPECT_TRUE(m_ui.OnUi([&] { return Shown().IsTesting(); }));
    // The same button starts and stops, depending on whether a test is playing.
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_client.Calls<&CClient::StopHistoryMessage>(), 1u);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Test");
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_played.size(), 2u) << "played again from its start";
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    // One stop came from the button and one from closing with the second playback still going.
    EXPECT_EQ(m_client.Calls<&CClient::StopHistoryMessage>(), 2u) << "closing stops the test that plays";
}

// The button's texts come from the language in force: stopped by the button or ended by itself, it shows "test".
TEST_F(PlaybackGainDlgTest, StoppedOrEndedTheButtonShowsTheLanguagesTestText) {
    test::TempFolder folder;
    Json::Value sections;
    sections["buttons"]["test"] = "Probe";
    sections["buttons"]["stop"] = "Halt";
    // The contact's name takes the place of $s in the title.
    sections["adjust_volume"]["title"] = "Lautstärke für $s";
    // The file's name is the code that is passed to SetLanguage below.
    test::WriteLanguageFile(folder.Path() / "de", test::LanguageJson("Deutsch", {}, sections));
    auto language = std::make_shared<LNG::CLanguageMngWin32>(folder.Path().wstring() + L"/", nullptr, L"Orvan");
    std::wstring code = L"de";
    ASSERT_TRUE(language->SetLanguage(code));
    SetLanguage(language);
    // Already read, so this message adds no reference to the list; the button needs only a message
    // that loads.
    Voice(m_bob, true, true);
    const HWND dialog = Open(m_bob);
    EXPECT_EQ(m_ui.Text(dialog), L"Lautstärke für bob");
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kCaption), L"Playback amplifier") << "a key it lacks is English";
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Halt");
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Probe");
    m_ui.Click(dialog, Dialog::kTest);
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Halt");
    EndPlayback();
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Probe");
    EXPECT_FALSE(m_ui.OnUi([&] { return Shown().IsTesting(); }));
    m_ui.Click(dialog, IDCANCEL);
    EXPECT_EQ(Result(), IDCANCEL);
    // The one stop is the button's. The second playback ended by itself, so Cancel finds nothing
    // left to stop.
    EXPECT_EQ(m_client.Calls<&CClient::StopHistoryMessage>(), 1u) << "an ended test is not stopped again";
}

// The end of a test stopped before, told late, leaves the test that plays now as it is; after the dialog closed
// the end of its playback reaches nothing.
TEST_F(PlaybackGainDlgTest, TheEndOfAnEarlierTestOrOfOneAfterTheCloseChangesNothing) {
    Voice(m_bob);
    const HWND dialog = Open(m_bob);
    m_ui.Click(dialog, Dialog::kTest);
    // Kept beyond its test: the next click stops that playback, and the one after starts another
    // with the first forwarder still held here.
    const auto first = m_ui.OnUi([&] { return Shown().GetEndForwarder(); });
    m_ui.Click(dialog, Dialog::kTest);
    m_ui.Click(dialog, Dialog::kTest);
    // Enabled by hand, so that the late end is not held back by a forwarder switched off at the
    // stop, and the dialog itself has to tell it from the current test.
    first->SetEnabled(true);
    std::thread([first] { first->OnPlayed(); }).join();
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Stop");
    const auto last = m_ui.OnUi([&] { return Shown().GetEndForwarder(); });
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    // Closing switches the forwarder off; it is then enabled again to let a late end through after
    // the dialog has finished.
    EXPECT_FALSE(last->IsEnabled());
    last->SetEnabled(true);
    std::thread([last] { last->OnPlayed(); }).join();
    m_ui.RunUntilIdle();
    // The button's stop and the one on closing. Neither late end added another.
    EXPECT_EQ(m_client.Calls<&CClient::StopHistoryMessage>(), 2u);
}

}  // namespace
