/*
 * Plays voice messages that bob sends through the local service in alice's history window, with
 * null sound devices whose output can be measured. BobSays queues a tone as capture input,
 * transmits it and waits until alice's history holds it unread. Open then builds the window over
 * alice's controller, and the tests select a row and call the play or previous handler. The
 * waiting helpers run the clock, and RunWindowUntil also pumps the window's queue, because the
 * window lives on the test's own thread. Messages have to be sent before playback starts, since
 * BobSays expects the stored ones to be still unread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/TwoUserFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/conversation/history/HistoryWindowFixture.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;

// Bob manages the network, so that he talks to alice before she heard from him.
constexpr const char* kBobManages = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]},
                 {"name": "bob", "password": "b", "contacts": ["alice"], "manager": true}]})";
constexpr int kBusy = 3;
// Bytes of bob's shortest tone; the second is twice, the third three times as long.
constexpr std::size_t kToneBytes = 32000;
// Enough for the capture to take every queued byte, at the slowest format it opens in (8 kHz, 16-bit mono).
constexpr std::uint64_t kMsPerToneByte = 16;
// Output louder than this belongs to a burst.
constexpr int kLoud = 2000;

// A square wave in 16-bit samples, loud enough to stand out of the codec's noise.
std::vector<BYTE> Tone(std::size_t bytes) {
    // The vector starts zeroed and the loop writes whole samples, so an odd last byte stays zero.
    std::vector<BYTE> audio(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        // One period is 16 samples, eight high and eight low. The amplitude of 12000 is six times
        // kLoud, which leaves room for what the codec takes away.
        const std::int16_t sample = (i / 2) % 16 < 8 ? 12000 : -12000;
        std::memcpy(audio.data() + i, &sample, sizeof(sample));
    }
    return audio;
}

// Bytes played on each opening of the null playback device so far.
std::vector<std::size_t> PlayedSizes() {
    std::vector<std::size_t> sizes;
    for (const NullPlayback& playback : NullAudio::Instance().Playbacks()) {
        // The sizes serve as byte offsets later: BurstsSince skips this much of each playback,
        // matched by index.
        sizes.push_back(playback.played.size());
    }
    return sizes;
}

// The lengths, in 10 ms blocks, of the loud stretches played since `before`, in the order they were played; quiet
// shorter than 100 ms inside a stretch belongs to it.
std::vector<std::size_t> BurstsSince(const std::vector<std::size_t>& before) {
    // Loudness is gathered for the playbacks one after another in a single list, so a stretch may
    // run on from one opening of the device into the next.
    std::vector<bool> loud;
    const auto playbacks = NullAudio::Instance().Playbacks();
    for (std::size_t p = 0; p < playbacks.size(); ++p) {
        const NullPlayback& playback = playbacks[p];
        EXPECT_EQ(playback.format.wBitsPerSample, 16);
        // At 8 kHz 16-bit mono this is 16000 / 100 = 160 bytes, or 80 samples. The lower bound of
        // 2 keeps the step from being zero, which would make the loop below endless.
        const std::size_t block = std::max<std::size_t>(playback.format.nAvgBytesPerSec / 100, 2);
        // A playback opened after the snapshot has no entry in `before` and is read from its first
        // byte. A last block that is not full is left out.
        for (std::size_t at = p < before.size() ? before[p] : 0; at + block <= playback.played.size(); at += block) {
            int peak = 0;
            for (std::size_t i = at; i + 1 < at + block; i += 2) {
                std::int16_t sample = 0;
                std::memcpy(&sample, playback.played.data() + i, sizeof(sample));
                // Widening to int before taking the absolute value keeps -32768 representable.
                peak = std::max(peak, std::abs(static_cast<int>(sample)));
            }
            loud.push_back(peak > kLoud);
        }
    }
    std::vector<std::size_t> bursts;
    std::size_t quiet = 0;
    for (const bool isLoud : loud) {
        if (!isLoud) {
            ++quiet;
            continue;
        }
        // Ten blocks of 10 ms make the 100 ms limit. Five loud, four quiet and three loud blocks
        // give one burst of 5 + 4 + 3 = 12, while ten quiet blocks in between would give two
        // bursts of 5 and 3. Quiet before the first burst or after the last is not counted.
        if (bursts.empty() || quiet >= 10) {
            bursts.push_back(0);
        } else {
            bursts.back() += quiet;
        }
        ++bursts.back();
        quiet = 0;
    }
    return bursts;
}

// Alice and bob signed in at the local service on the null sound devices; alice is busy, so that bob's voice waits
// for her unread in her history. Her history window runs on this thread over her controller, in a frame of its own.
class HistoryServiceTest : public TwoUserFixture {
protected:
    HistoryServiceTest() : TwoUserFixture(kBobManages) {}

    void SetUp() override {
        TwoUserFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure inside the base
        // SetUp has to be checked for here before its objects are used.
        ASSERT_FALSE(HasFatalFailure());
        for (int kind = 0; kind < 10; ++kind) {
            m_bob->GetSettings()->SetSoundPath(kind, L"");
            m_controller->GetSettings()->SetSoundPath(kind, L"");
        }
        m_bob->GetSettings()->SetDenoise(false);
        // Bob has to see alice online before her status changes to busy and before any test lets
        // him talk to her.
        ASSERT_TRUE(RunUntilState([this] { return SeesOnline(*m_bob, L"alice"); }));
        m_controller->SetStatus(CStatusRecord{L"", kBusy}, false, false);
        m_contact = m_controller->GetBuddyList()->FindBuddy(L"bob");
        ASSERT_TRUE(m_contact);
        // The window classes and common controls are registered before Open creates the frame and
        // the list inside it.
        RegisterSystemClasses();
        InitCommonControls();
        m_dispatcher = std::make_unique<kit::UiThread>();
    }
    // The order follows the raw pointers given to the window in Open: it refers to the controller
    // and the dispatcher, so the frame and the window go first, then the controller, and the
    // dispatcher last. A test that never called Open has no frame to destroy.
    void TearDown() override {
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        m_window.reset();
        TwoUserFixture::TearDown();
        ReleaseController();
        m_dispatcher.reset();
    }

    // Bob holds the talk button over a tone of `bytes` and lets go once the capture has taken it all, followed by
    // silence; alice's history then holds the whole message.
    void BobSays(std::size_t bytes) {
        // The count before sending tells the new message from earlier ones. On a second call it is
        // 1, so the final wait needs two stored messages and an unread count of 2; a message
        // already read would keep that wait from succeeding.
        const std::size_t before = StoredVoice().size();
        NullAudio::Instance().QueueInput(Tone(bytes));
        OnBobsLayer([this] {
            std::wstring error;
            const auto alice = m_bob->GetBuddyList()->FindBuddy(L"alice");
            EXPECT_NE(m_bob->MessageOutBegin({alice}, nullptr, alice, nullptr, "", error), nullptr)
                << WideToUtf8(error);
        });
        // The constant divides, so it acts as bytes per millisecond: 32000 bytes take 2000 ms, and
        // the extra 500 ms let silence follow the tone before bob lets go.
        ASSERT_TRUE(RunFor(*m_clock, bytes / kMsPerToneByte + 500));
        OnBobsLayer([this] { m_bob->StopTransmit(); });
        // Alice's client holds it unread, marked for her, once its end has come.
        ASSERT_TRUE(RunUntilState([&] {
            const auto voice = StoredVoice();
            // StoredVoice sorts oldest first, so back() is the message just sent. The order of the
            // checks matters, as the size test keeps back() from being called on an empty list.
            return voice.size() == before + 1 && !voice.back()->IsInProgress() &&
                   m_controller->GetBuddyList()->GetNewMessageCountOf(m_contact) == static_cast<int>(before + 1);
        })) << StoredVoice().size()
            << " " << m_controller->GetBuddyList()->GetNewMessageCountOf(m_contact);
    }
    void OnBobsLayer(const std::function<void()>& body) {
        // The call is made on the layer's thread while this thread runs the clock until it has
        // returned. The constant true merely gives the call a result to wait for.
        auto call = CallOnLayerThread([&] {
            body();
            return true;
        });
        ASSERT_TRUE(RunUntilReturned(*m_clock, call));
    }
    // Alice's stored voice from bob, oldest first, read anew.
    HistoryItemList StoredVoice() {
        HistoryItemList items;
        m_controller->GetHistoryManager()->GetContactPage(m_contact, items, 0);
        HistoryItemList voice;
        std::copy_if(items.begin(), items.end(), std::back_inserter(voice),
                     [](const auto& item) { return item->IsAudio(); });
        // A stable sort keeps messages with equal times in the order the history page gave them.
        std::stable_sort(voice.begin(), voice.end(),
                         [](const auto& a, const auto& b) { return a->GetTime().value < b->GetTime().value; });
        return voice;
    }

    void Open() {
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        frame.rect = {0, 0, 100, 100};
        m_frame = CreateDialogIndirectParam(frame, nullptr, nullptr, 0);
        // The template's size is in dialog units, so the frame is given its pixel size here, and
        // the window is then fitted to the client area that results.
        SetWindowPos(m_frame, nullptr, 0, 0, 320, 480, SWP_NOMOVE | SWP_NOZORDER);
        m_window = std::make_shared<CHistoryDlg>(CHistoryDlg::Services{m_controller.get(), &m_rows, &*m_dispatcher});
        const HWND window = m_window->Create(m_frame);
        ASSERT_NE(window, nullptr);
        RECT client{};
        GetClientRect(m_frame, &client);
        SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
        m_window->SetStyle(0);
        m_window->SetActive(true);
        m_window->ShowContact(m_contact);
        m_window->Show(true);
        // Pumps what creating and showing the window has posted, so that the rows can be read
        // straight after Open.
        RunQueueUntilIdle(m_window->GetHwnd());
    }
    // Runs the clock, and the window's queue on this thread, until `done` holds.
    bool RunWindowUntil(const std::function<bool()>& done) {
        // The queue is emptied before each check, so `done` sees the window after its pending
        // messages ran. `done` may be called many times and has to cope with that.
        return RunUntilState([&] {
            RunQueueUntilIdle(m_window->GetHwnd());
            return done();
        });
    }
    // The stored message alice's controller plays, and the record it replays.
    MESSAGING::CMessageManager::Message Playing() const { return m_controller->GetMessageManager()->GetFirstPlaying(); }
    // Gives an empty string when there is no message, when the message is not a replay from
    // history, or when the replay has no item yet. Callers can therefore pass the result of
    // Playing() without checking it for null.
    static std::string ReplayedId(const MESSAGING::CMessageManager::Message& message) {
        const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
        return replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "";
    }
    int RowOf(const std::shared_ptr<CHistoryItem>& item) const {
        const auto& rows = m_window->GetRows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Compares ids rather than pointers, because the item comes from a separate reading of
            // the history and need not be the object the window holds.
            if (rows[row]->GetHistoryId() == item->GetHistoryId()) {
                return static_cast<int>(row);
            }
        }
        return -1;
    }
    void SelectOnly(int row) {
        const HWND list = GetDlgItem(m_window->GetHwnd(), CHistoryDlg::kList);
        LVITEM change;
        change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Row -1 addresses every row of a list view, so this resets the whole list before one row
        // is chosen. The mask limits both messages to the selected and focused bits.
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&change));
        change.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&change));
    }

    // Members are built after the base class constructor but before SetUp runs, so the null sound
    // system is in place when the two users are signed in, and it outlasts TearDown.
    ScopedAudioSystems m_audio{{"null"}};
    std::shared_ptr<BUDDY_::CBuddy> m_contact;
    FakeContactsCb m_rows;
    // The window gets a raw pointer to this, so it has to outlive m_window.
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_frame = nullptr;
    std::shared_ptr<CHistoryDlg> m_window;
};

TEST_F(HistoryServiceTest, OnePlayPlaysBobsThreeMessagesInTurnMarksThemReadAndClearsTheBandsMark) {
    for (std::size_t length = 1; length <= 3; ++length) {
        // Sends 32000, 64000 and 96000 bytes, so that the order of playback can be told from the
        // lengths of the bursts alone.
        BobSays(length * kToneBytes);
    }
    const HistoryItemList voice = StoredVoice();
    ASSERT_EQ(voice.size(), 3u);
    for (const auto& item : voice) {
        EXPECT_FALSE(item->IsRead()) << "alice was busy";
    }
    EXPECT_EQ(m_controller->GetBuddyList()->GetNewMessageCountOf(m_contact), 3);

    Open();
    ASSERT_EQ(m_window->GetRows().size(), 3u);
    const int first = RowOf(voice[0]);
    ASSERT_GE(first, 0);
    SelectOnly(first);
    // Taken right before playback starts, so that sound already played does not count as a burst.
    const auto before = PlayedSizes();
    std::vector<std::string> played;
    m_window->OnPlayPause();
    EXPECT_TRUE(RunWindowUntil([&] {
        {
            const auto now = Playing();
            static int n = 0;
            if (n++ < 400 && n % 5 == 0)
                std::fprintf(stderr,
                             "diag step t %llu msg %d pos %u store %u cursor %u isplaying %d paused %d head %d "
                             "buffered %d sizes %zu\n",
                             (unsigned long long)m_clock->TickMs(), (int)(now != nullptr),
                             now ? now->GetPlayPosition() : 0, now ? now->GetStoredCount() : 0,
                             now ? now->GetCursor() : 0, now ? (int)now->IsPlaying() : 0,
                             now ? (int)now->IsPaused() : 0,
                             now && now->GetChainHead() ? now->GetChainHead()->GetPacketCount() : -1,
                             now && now->GetChainHead() ? now->GetChainHead()->GetBuffered() : -1,
                             PlayedSizes().empty() ? 0 : PlayedSizes().back());
        }
        const std::string id = ReplayedId(Playing());
        // Many polls see the same message, so an id is added only when it differs from the last
        // one: polls giving A, A, nothing, B record A, B.
        if (!id.empty() && (played.empty() || played.back() != id)) {
            played.push_back(id);
        }
        // Three ids alone would stop the wait as the last message starts; requiring that nothing
        // plays lets it finish, so its whole burst is measured.
        return played.size() == 3 && !Playing();
    }));
    EXPECT_EQ(played,
              (std::vector<std::string>{voice[0]->GetHistoryId(), voice[1]->GetHistoryId(), voice[2]->GetHistoryId()}));
    for (auto x : PlayedSizes())
        fprintf(stderr, "diag playback %zu\n", x);
    fprintf(stderr, "diag winplaying %d now %d\n", (int)m_window->IsPlaying(), (int)(Playing() != nullptr));
    for (const auto& entry : m_sink->Entries())
        fprintf(stderr, "diag %s\n", WideToUtf8(entry.line).substr(0, 200).c_str());
    const auto bursts = BurstsSince(before);
    ASSERT_EQ(bursts.size(), 3u);
    // Only the order of the lengths is compared, which leaves room for small differences between
    // the tone sent and the sound played.
    EXPECT_LT(bursts[0], bursts[1]) << "the shortest first";
    EXPECT_LT(bursts[1], bursts[2]);
    // Reads the records again, so the read marks are checked in the history and not on the items
    // fetched before playback.
    for (const auto& item : StoredVoice()) {
        EXPECT_TRUE(item->IsRead()) << item->GetHistoryId();
    }
    EXPECT_EQ(m_controller->GetBuddyList()->GetNewMessageCountOf(m_contact), 0);
}

TEST_F(HistoryServiceTest, PreviousMoreThanThirtyPacketsIntoAPlayingMessageRestartsIt) {
    BobSays(kToneBytes);
    // The message under test is three times as long, which leaves it time to get past the packet
    // limit while still playing. The shorter one before it is what a step back would reach instead
    // of a restart.
    BobSays(3 * kToneBytes);
    const HistoryItemList voice = StoredVoice();
    ASSERT_EQ(voice.size(), 2u);
    Open();
    SelectOnly(RowOf(voice[1]));
    m_window->OnPlayPause();
    // Holding this pointer keeps the first replay alive, so a new message cannot reuse its address
    // and the comparison below reliably shows a different object.
    MESSAGING::CMessageManager::Message started;
    ASSERT_TRUE(RunWindowUntil([&] {
        started = Playing();
        // A null message gives an empty id, and the && then skips the dereference. A position
        // above 31 is clearly past the thirty packets.
        return ReplayedId(started) == voice[1]->GetHistoryId() && started->GetPlayPosition() > 31;
    }));
    m_window->OnPrevious();
    ASSERT_TRUE(RunWindowUntil([&] {
        const auto now = Playing();
        return now && now != started;
    }));
    // A new message object with the same record id means a restart; a step back would show the id
    // of voice[0].
    EXPECT_EQ(ReplayedId(Playing()), voice[1]->GetHistoryId()) << "the same message from its start";
}

}  // namespace
}  // namespace test
