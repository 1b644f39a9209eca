/*
 * Drives the emergency manager with starts, ends, media, leaving, resets and parsed replies, and
 * checks what it then asks of a recording client and which events reach the stored history. A
 * start makes an emergency active, an end or leaving takes it out, and media are matched to it by
 * emergency id whether they come before or after the start. Client calls are read from the journal
 * at once, while history events are polled for on the virtual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <json/reader.h>

#include "app/controller/CEmergencyData.h"
#include "app/controller/CEmergencyManager.h"
#include "commands/CNetworkGetChannelEmergencies.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/SharedItemLock.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

using EmergencyPtr = std::shared_ptr<CEmergencyData>;

// A text that does not parse fails the test with that text in the message, yet the value is still
// returned and the caller runs on.
Json::Value ParsedJson(const std::string& json) {
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(json.data(), json.data() + json.size(), &value, &errors)) << json;
    return value;
}

// The emergency manager of a recording client with the channel "ops" in its contact list and alice's real history
// on SQLite, on the virtual clock. Starts and ends come on a thread of their own, as the network thread gives them,
// and media on another.
class EmergencyManagerTest : public ::testing::Test {
protected:
    EmergencyManagerTest() {
        m_ops = std::make_shared<BUDDY_::CChannel>(L"ops", 0, m_list->GetModelLockPtr());
        EXPECT_TRUE(m_list->AddItem(m_ops));
        m_client.SetResult("GetSettings", m_settings);
        m_client.SetResult("GetBuddyList", m_list);
        m_history =
            std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
        // The history loads in the background, so the constructor runs the clock until loading is
        // over; only then do the client's callers get to see it.
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return !m_history->IsLoading(); }, 30000));
        m_client.SetResult("GetHistoryManager", m_history);
    }

    // The history goes first, its worker's last pass on the clock, while the client it reports to lives.
    ~EmergencyManagerTest() override {
        // The client's stored result is a second owner of the history. It is replaced by null
        // first, as otherwise the reset below would only drop one reference and the history would
        // outlive this body.
        m_client.SetResult("GetHistoryManager", std::shared_ptr<CHistoryManager>());
        m_client.ClearJournal();
        m_history.reset();
    }

    // Joins before returning, so the call has finished on its own thread and a test can check its
    // effects without waiting.
    static void OnThread(const std::function<void()>& call) { std::thread(call).join(); }

    void Start(const std::string& id, const std::string& author = "carol") {
        OnThread([&] { m_manager.OnEmergencyStart(m_ops, author, id); });
    }
    void End(const std::string& id) {
        OnThread([&] { m_manager.OnEmergencyEnd(m_ops, "carol", id); });
    }
    void Media(const std::shared_ptr<CHistoryItem>& item) {
        OnThread([&] { m_manager.PrecacheMedia(item); });
    }

    std::shared_ptr<CHistoryItem> Alert(const std::string& id) const {
        auto item = std::make_shared<CCallAlertHistoryItem>(*m_ops, L"help", 1);
        item->SetEmergencyId(id);
        return item;
    }
    // Returns the concrete type, since the tests compare it with the record's location and also
    // hand it to AddIncomingLocation.
    std::shared_ptr<CLocationHistoryItem> Location(const std::string& id) const {
        auto item = std::make_shared<CLocationHistoryItem>(*m_ops, L"carol", L"Carol", 60.17, 24.94, 5.0,
                                                           L"the harbour", plat::FILETIME{}, 1, "u-" + id);
        item->SetEmergencyId(id);
        return item;
    }
    std::shared_ptr<CHistoryItem> Voice(const std::string& id) const {
        auto item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock());
        item->SetEmergencyId(id);
        return item;
    }

    // The counts run from the last ClearJournal, so a test that makes several rounds either clears
    // the journal or subtracts an earlier count.
    std::size_t Windows() const { return m_client.Calls<&CClient::OpenEmergencyDialog>(); }
    std::size_t Started() const { return m_client.Calls<&CClient::OnEmergencyStarted>(); }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }
    // The "none left" flags of the ends, in order.
    std::vector<bool> EndFlags() const {
        std::vector<bool> flags;
        const auto journal = m_client.Journal();
        // ArgsAt takes a position in the whole journal, so the loop walks the unfiltered journal
        // and picks out the ends by name.
        for (std::size_t position = 0; position < journal.size(); ++position) {
            if (journal[position] == "OnEmergencyEnded") {
                flags.push_back(std::get<1>(m_client.ArgsAt<EmergencyPtr, bool>(position)));
            }
        }
        return flags;
    }
    // The stored history events of the emergency with `code`, once `count` are there.
    std::size_t Events(const std::string& id, int code, std::size_t count) {
        // Holds the count of the latest poll, and that is what is returned even when the wait runs
        // out. A test can thus ask for one event more than it expects: asking for 2 and getting 1
        // shows that no second one came within the limit, and asking for 1 and getting 0 shows
        // that there was none.
        std::size_t found = 0;
        RunUntil(
            *m_clock,
            [&] {
                HistoryItemList items;
                m_history->FindByEmergencyId(id, items);
                found = std::count_if(items.begin(), items.end(), [&](const auto& item) {
                    // The id also finds the emergency's media, such as its location; the cast
                    // gives null for those and they are not counted.
                    const auto event = std::dynamic_pointer_cast<CHistoryChannelMgmt>(item);
                    return event && event->GetAction() == code;
                });
                return found >= count;
            },
            5000);
        return found;
    }

    // The members are built in this order and destroyed in reverse. The clock comes first so that
    // all the others live on virtual time, and the client comes before the list, the history and
    // the manager, which are given its address.
    plat::ScopedVirtualClock m_clock;
    IsolatedRoot m_root;
    RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_ops;
    std::shared_ptr<CHistoryManager> m_history;
    CEmergencyManager m_manager{&m_client};
};

// Both items wait in a pending record under the id. The start takes them over, and as an alert
// with a location is already enough for a window, it requests the window itself without any
// further media.
TEST_F(EmergencyManagerTest, MediaBeforeTheStartIsHeldAndRequestsTheAlertAsSoonAsTheStartArrives) {
    const auto location = Location("e1");
    const auto alert = Alert("e1");
    Media(location);
    Media(alert);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_EQ(Logged(L"EmergencyManager: precache media for e1"), 2u);
    EXPECT_FALSE(m_manager.FindEmergency("e1")) << "a pending record is neither active nor left";

    Start("e1");
    ASSERT_EQ(Windows(), 1u);
    const auto shown = std::get<0>(m_client.LastArgs<&CClient::OpenEmergencyDialog>());
    EXPECT_EQ(shown, m_manager.FindEmergency("e1"));
    EXPECT_EQ(shown->GetLocation(), location);
    EXPECT_EQ(shown->GetCallAlert(), alert);
    EXPECT_EQ(shown->GetChannel(), m_ops);
    EXPECT_EQ(shown->GetAuthor(), "carol");
    EXPECT_EQ(Started(), 1u);
    // The client must hear of the emergency before it is asked to open the window for it.
    EXPECT_EQ(m_client.Journal({"OnEmergencyStarted", "OpenEmergencyDialog"}),
              (std::vector<std::string>{"OnEmergencyStarted", "OpenEmergencyDialog"}));
    EXPECT_EQ(Events("e1", 13, 1), 1u);
}

// Media that arrive after the start, in order; the alert window is requested once at most.
TEST_F(EmergencyManagerTest, OnlyACallAlertWithALocationOrAVoiceMessageRequestsTheAlertAndOnlyOnce) {
    struct Case {
        std::string media;
        std::size_t windows;
    };
    // Each letter is one item: a for a call alert, l for a location, v for a voice message. For
    // "alvaal" the first alert requests nothing, the location after it completes the pair and
    // requests the window, and the other four items add no request, so the count is 1. "lv" stays
    // at 0 because it has no alert, and "aa" because a second alert does not replace a location or
    // voice message.
    const std::vector<Case> cases = {
        {"a", 0}, {"aa", 0}, {"lv", 0}, {"av", 1}, {"va", 1}, {"la", 1}, {"alvaal", 1}, {"", 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        // A fresh id for each case, e1 to e8, because the emergencies of earlier cases stay active
        // in the same manager and a repeated id would be a conflict.
        const std::string id = std::string("e").append(std::to_string(++index));
        Start(id);
        const std::size_t before = Windows();
        for (const char kind : c.media) {
            Media(kind == 'a' ? Alert(id) : kind == 'l' ? std::shared_ptr<CHistoryItem>(Location(id)) : Voice(id));
        }
        EXPECT_EQ(Windows() - before, c.windows);
        // The record's shown flag must agree with the request, as it is what tells a shown
        // emergency from one still waiting for media.
        EXPECT_EQ(m_manager.FindEmergency(id)->IsShown(), c.windows == 1);
    }
    EXPECT_EQ(Logged(L"precache media"), 0u) << "every item found its active emergency";
}

// The second start names another author, yet the first record stays in place, the client is not
// told again and no second event is stored. The last check asks for two events and so waits out
// the whole limit.
TEST_F(EmergencyManagerTest, ASecondStartWithTheSameIdOnlyLogsTheConflict) {
    Start("e1");
    const auto first = m_manager.FindEmergency("e1");
    Start("e1", "dave");
    EXPECT_EQ(Logged(L"EmergencyManager: id conflict"), 1u);
    EXPECT_EQ(Started(), 1u);
    ASSERT_EQ(m_manager.GetActiveEmergencies().size(), 1u);
    EXPECT_EQ(m_manager.FindEmergency("e1"), first);
    EXPECT_EQ(Events("e1", 13, 2), 1u);
}

// An end only concerns emergencies that have started. For an id with nothing but pending media it
// logs and returns without telling the client, and the media stay held, so the later start finds
// both and requests the window at once.
TEST_F(EmergencyManagerTest, AnEndOfAPendingOnlyIdIsLoggedMissingAndKeepsThePendingMedia) {
    Media(Alert("e1"));
    Media(Voice("e1"));
    End("e1");
    EXPECT_EQ(Logged(L"EmergencyManager: missing id e1"), 1u);
    EXPECT_EQ(m_client.Calls<&CClient::OnEmergencyEnded>(), 0u);

    Start("e1");
    EXPECT_EQ(Windows(), 1u) << "the start took the pending alert and voice message";
}

TEST_F(EmergencyManagerTest, LeavingEndsEveryActiveEmergencyAndALaterEndOfOneIsAcceptedSilently) {
    for (const std::string id : {"e1", "e2", "e3"}) {
        Start(id);
    }
    OnThread([&] { m_manager.LeaveAll(); });
    // The flag tells whether no active emergency remains after that end: with three active, the
    // first two ends leave others behind and only the third leaves none.
    EXPECT_EQ(EndFlags(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(m_manager.GetActiveEmergencies().empty());
    for (const std::string id : {"e1", "e2", "e3"}) {
        EXPECT_EQ(Events(id, 15, 1), 1u) << id;
        EXPECT_TRUE(m_manager.FindEmergency(id)) << "still known as left";
    }

    // A left emergency is still kept under its id, so late media go to that record and are not
    // held as pending.
    Media(Alert("e2"));
    // The end of a left emergency removes its record and adds an event to the history, but the
    // client gets no call: the count stays at the 3 made by leaving.
    End("e2");
    EXPECT_EQ(m_client.Calls<&CClient::OnEmergencyEnded>(), 3u);
    EXPECT_EQ(Logged(L"missing id"), 0u);
    EXPECT_EQ(Logged(L"precache media"), 0u) << "the left record took the alert";
    EXPECT_FALSE(m_manager.FindEmergency("e2"));
    EXPECT_EQ(Events("e2", 14, 1), 1u);
}

// One emergency is left and two are active when the reset comes, so both kinds of record are
// covered.
TEST_F(EmergencyManagerTest, ResetEndsTheActiveEmergenciesWithoutHistoryEventsAndForgetsTheLeftOnes) {
    Start("e1");
    OnThread([&] { m_manager.LeaveAll(); });
    Start("e2");
    Start("e3");
    // Drops the end that leaving e1 reported, so the flags below are those of the reset alone: e2
    // goes while e3 is active, then e3 leaves none.
    m_client.ClearJournal();
    OnThread([&] { m_manager.Reset(); });
    EXPECT_EQ(EndFlags(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_manager.GetActiveEmergencies().empty());
    EXPECT_FALSE(m_manager.FindEmergency("e1"));
    // Both checks run to the limit of the wait, as a late event would otherwise be missed.
    EXPECT_EQ(Events("e2", 15, 1), 0u);
    EXPECT_EQ(Events("e2", 14, 1), 0u);
}

// The start of the same id arrives on the network thread while the reply is read: exactly one record stays active,
// and its end leaves none.
TEST_F(EmergencyManagerTest, AReplyAndAStartOfTheSameIdAtTheSameMomentLeaveOneActiveRecord) {
    const Json::Value reply =
        ParsedJson(R"([{"command":"emergency_start","to":"ops","emergency_id":"e1","author":"carol"}])");
    // The reply is read directly on the test's own thread, which tells the reader's lookup of the
    // contact list from the one a start may make on its thread.
    const auto readingThread = std::this_thread::get_id();
    std::atomic<bool> raced{false};
    m_client.On("GetBuddyList", [&] {
        // The thread is compared first, so a lookup from another thread cannot use up the flag,
        // and the exchange lets only the first of the reader's lookups inject a start. Start joins
        // its thread, so the emergency is active before the reader gets its list. If the manager
        // held a lock here that OnEmergencyStart also needs, the test would hang.
        if (std::this_thread::get_id() == readingThread && !raced.exchange(true)) {
            Start("e1");
        }
        return m_list;
    });
    m_manager.TakeRunningEmergencies(reply);
    // Without this the checks below could pass with no start injected, from the reply's own record
    // alone.
    ASSERT_TRUE(raced);
    EXPECT_EQ(m_manager.GetActiveEmergencies().size(), 1u);
    EXPECT_EQ(Started(), 1u);
    EXPECT_EQ(Windows(), 0u) << "the start's record is not the reply's to show";
    End("e1");
    EXPECT_TRUE(m_manager.GetActiveEmergencies().empty());
    // A single end flagged true shows that no duplicate record was hidden behind the first.
    EXPECT_EQ(EndFlags(), (std::vector<bool>{true}));
}

// Three replies that must be ignored: a job reported as failed, a success without a job, and a
// success whose job never received a reply.
TEST_F(EmergencyManagerTest, AFailedRequestOrAnotherJobChangesNothing) {
    const auto job = std::make_shared<CNetworkGetChannelEmergencies>(&m_client, L"ops", nullptr);
    m_manager.OnEmergenciesReceived(job, false);
    m_manager.OnEmergenciesReceived(nullptr, true);
    m_manager.OnEmergenciesReceived(job, true);
    EXPECT_EQ(Started(), 0u) << "a job without a reply holds null";
    EXPECT_TRUE(m_manager.GetActiveEmergencies().empty());
}

// Replies of the channel's recent commands, read on the job runner's thread. The location of "e3" is in the history
// already, so that the reply's is not handed on.
TEST_F(EmergencyManagerTest, ARepliesRunningEmergenciesAreStartedWithTheirLocationsAndShownOnce) {
    const auto start = [](const std::string& id) {
        return R"({"command":"emergency_start","to":"ops","emergency_id":")" + id + R"(","author":"carol"})";
    };
    const auto location = [](const std::string& id) {
        return R"({"command":"send_location","to":"ops","author":"dave","latitude":1,"longitude":2,"emergency_id":")" +
               id + "\"}";
    };
    // The location is stored in the background, so the test waits until a lookup by id finds it;
    // the cases for e3 depend on that.
    m_history->AddIncomingLocation(m_ops, Location("e3"));
    ASSERT_TRUE(RunUntil(
        *m_clock,
        [&] {
            HistoryItemList items;
            m_history->FindByEmergencyId("e3", items);
            return !items.empty();
        },
        5000));
    struct Case {
        std::string reply;
        std::vector<std::string> started;
        std::size_t handedLocations;
    };
    // The first nine replies start nothing: the top level is not an array, the command, channel or
    // author is missing or of the wrong type, the channel is not in the list, or a location has no
    // emergency id. The others show that repeated starts and locations count once, and that a
    // location alone is enough to start an emergency. In the last one, entries that are not
    // objects are passed over, and e1 is expected before e2 although the reply names e2 first.
    const std::vector<Case> cases = {
        {start("e1"), {}, 0},
        {R"({"0":)" + start("e1") + "}", {}, 0},
        {R"([{"to":"ops","emergency_id":"e1","author":"carol"}])", {}, 0},
        {R"([{"command":1,"to":"ops","emergency_id":"e1","author":"carol"}])", {}, 0},
        {R"([{"command":"emergency_start","emergency_id":"e1","author":"carol"}])", {}, 0},
        {R"([{"command":"emergency_start","to":["ops"],"emergency_id":"e1","author":"carol"}])", {}, 0},
        {R"([{"command":"emergency_start","to":"news","emergency_id":"e1","author":"carol"}])", {}, 0},
        {R"([{"command":"emergency_start","to":"ops","emergency_id":"e1"}])", {}, 0},
        {R"([{"command":"send_location","to":"ops","latitude":1,"longitude":2}])", {}, 0},
        {"[" + start("e1") + "]", {"e1"}, 0},
        {"[" + start("e1") + "," + start("e1") + "]", {"e1"}, 0},
        {"[" + start("e1") + "," + location("e1") + "," + location("e1") + "]", {"e1"}, 1},
        {"[" + start("e3") + "," + location("e3") + "]", {"e3"}, 0},
        {"[" + location("e2") + "]", {"e2"}, 1},
        {"[" + location("e3") + "]", {"e3"}, 0},
        {"[1,\"x\",null," + location("e2") + "," + start("e1") + "]", {"e1", "e2"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The cases reuse ids, so each begins with no known emergency. The reset comes before the
        // two clears because it reports the ends of the previous case's emergencies to the client.
        m_manager.Reset();
        m_client.ClearJournal();
        m_client.Log().Clear();
        m_manager.TakeRunningEmergencies(ParsedJson(c.reply));
        std::vector<std::string> started;
        for (const auto& record : m_manager.GetActiveEmergencies()) {
            started.push_back(record->GetEmergencyId());
            EXPECT_TRUE(record->IsShown());
            EXPECT_EQ(record->GetChannel(), m_ops);
            // Only e3 gets its location here, out of the history. A location from the reply is
            // handed to the client, which merely records the call, so it does not come back to the
            // record.
            EXPECT_EQ(record->GetLocation() != nullptr, record->GetEmergencyId() == "e3");
        }
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(Started(), c.started.size());
        EXPECT_EQ(Windows(), c.started.size()) << "each new emergency is requested once";
        EXPECT_EQ(m_client.Calls<&CClient::OnLocationReceived>(), c.handedLocations);
        EXPECT_EQ(Logged(L"EmergencyManager: notify about the existing emergency"), c.started.size());
    }
}

// The reply holds no start command, so the author dave and the channel can only come from the
// location entry. The emergency still gets the same history event as a started one.
TEST_F(EmergencyManagerTest, ALocationOnlyEmergencyTakesItsAuthorAndChannelFromTheLocation) {
    m_manager.TakeRunningEmergencies(ParsedJson(
        R"([{"command":"send_location","to":"ops","emergency_id":"e2","author":"dave","latitude":1,"longitude":2}])"));
    const auto record = m_manager.FindEmergency("e2");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetAuthor(), "dave");
    EXPECT_EQ(record->GetChannel(), m_ops);
    const auto [channel, location] = m_client.LastArgs<&CClient::OnLocationReceived>();
    EXPECT_EQ(channel, m_ops);
    EXPECT_EQ(location->GetEmergencyId(), "e2");
    EXPECT_EQ(Events("e2", 13, 1), 1u);
}

}  // namespace
}  // namespace test
