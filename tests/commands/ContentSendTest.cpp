/*
 * Supplies what the content tests share: a fake history that stands in for the real one, and a
 * fixture with alice's client, bob's contact entry and three played peers. The commands reach the
 * history only through the functions in Services, which record every added item and sent result
 * under one mutex for the tests to read back. The fixture's constructor makes bob reachable and
 * gives him a key; SetUp then starts the link to the peers.
 */
#include "tests/commands/ContentSendTest.h"

#include "net/CRsa.h"
#include "tests/support/TestKeys.h"

namespace test {

namespace {

// Stands for a history item; the commands never look inside.
std::shared_ptr<CHistoryItem> OpaqueItem() {
    // The pointer shares ownership of the int and only borrows its address as an identity, so it
    // may be compared but never dereferenced.
    auto box = std::make_shared<int>(0);
    return std::shared_ptr<CHistoryItem>(box, reinterpret_cast<CHistoryItem*>(box.get()));
}

}  // namespace

// The functions capture this object, so it must outlive every command that holds them.
commands::Services FakeOutgoingHistory::Services(bool withManager) {
    commands::Services services;
    if (withManager) {
        services.addOutgoingText = [this](const auto& recipient, const std::wstring& text, const std::string& eid) {
            return Add("text", recipient, text, eid);
        };
        services.addOutgoingLocation = [this](const auto& recipient, double, double, double, const std::wstring& place,
                                              const std::string& eid) {
            return Add("location", recipient, place, eid);
        };
        services.addOutgoingCallAlert = [this](const auto& recipient, const std::wstring& text, const std::string& eid,
                                               int level, bool) {
            std::string kind = "alert ";
            kind += std::to_string(level);
            return Add(std::move(kind), recipient, text, eid);
        };
    }
    // Finds the item by pointer and numbers it by its place in the list: the second item added
    // gets "uid-2". An item that was never added gets an empty string. Since m_added keeps each
    // item alive, no address can be used twice.
    services.uniqueServerId = [this](const std::shared_ptr<CHistoryItem>& item) {
        std::lock_guard lock(m_mutex);
        for (std::size_t at = 0; at < m_added.size(); ++at) {
            if (m_added[at].item == item) {
                std::string uid = "uid-";
                uid += std::to_string(at + 1);
                return uid;
            }
        }
        return std::string();
    };
    // Each report is appended, even for the same item, so a failed try followed by a delivery
    // leaves two entries in order.
    services.setSentResult = [this](const std::shared_ptr<CHistoryItem>& item, bool delivered) {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({item, delivered});
    };
    return services;
}

std::shared_ptr<CHistoryItem> FakeOutgoingHistory::Add(std::string kind,
                                                       const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                       std::wstring text, std::string eid) {
    auto item = OpaqueItem();
    std::lock_guard lock(m_mutex);
    m_added.push_back({std::move(kind), recipient, std::move(text), std::move(eid), item});
    return item;
}

// Returns a copy made under the lock, so a test can read it while commands go on adding.
std::vector<FakeOutgoingHistory::Added> FakeOutgoingHistory::AddedItems() const {
    std::lock_guard lock(m_mutex);
    return m_added;
}

std::vector<FakeOutgoingHistory::SentResult> FakeOutgoingHistory::SentResults() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

ContentSendTest::ContentSendTest() {
    for (PlayedPeer& peer : m_peers) {
        m_service.AddPeer(peer);
    }
    // FILETIME counts steps of 100 ns, so dividing by 10000000 gives whole seconds: 25000000
    // becomes 2.
    m_client.On("ToServerTime",
                [](const plat::FILETIME* time) { return static_cast<std::int64_t>(time->value / 10000000); });
    m_client.SetResult("GetServerTimeOffset", 100);
    m_bob->SetStatusInfo({L"", 2});
    m_bob->SetPublicKey(PublicHalf(*m_bobKey));
    LocateBob();
}

void ContentSendTest::SetUp() {
    StartForPeers();
}

void ContentSendTest::LocateBob(const std::vector<int>& ranks) {
    std::vector<CNetworkLocation> locations;
    for (const int rank : ranks) {
        locations.push_back(PeerOfRank(rank).UdpLocation(rank));
    }
    m_bob->SetLocations(locations);
}

// m_ranks and m_peers run in parallel. An unknown rank fails the test but does not stop it, and
// the first peer is returned because a reference must refer to something.
PlayedPeer& ContentSendTest::PeerOfRank(int rank) {
    for (std::size_t at = 0; at < 3; ++at) {
        if (m_ranks[at] == rank) {
            return m_peers[at];
        }
    }
    ADD_FAILURE() << "no peer of rank " << rank;
    return m_peers[0];
}

// Grouped by peer, not sorted by time of arrival.
std::vector<PeerArrival> ContentSendTest::AllArrivals() const {
    std::vector<PeerArrival> all;
    for (const PlayedPeer& peer : m_peers) {
        const auto arrivals = peer.Arrivals();
        all.insert(all.end(), arrivals.begin(), arrivals.end());
    }
    return all;
}

void ContentSendTest::AnswerEverywhere(PeerAnswer answer, const std::string& text) {
    for (PlayedPeer& peer : m_peers) {
        peer.SetAnswer(answer, text);
    }
}

}  // namespace test
