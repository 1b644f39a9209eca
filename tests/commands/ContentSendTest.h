#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/Services.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/service/PlayedPeer.h"

namespace test {

// The history's side of the content the user sends, faked: each outgoing item is a stand-in the commands never look
// inside, its unique server id "uid-" and its number, and every call is noted.
class FakeOutgoingHistory {
public:
    struct Added {
        std::string kind;
        std::shared_ptr<BUDDY_::CItem> recipient;
        std::wstring text;
        std::string eid;
        std::shared_ptr<CHistoryItem> item;
    };
    struct SentResult {
        std::shared_ptr<CHistoryItem> item;
        bool delivered;
    };

    // The services with every member wired to this fake; `withManager` false leaves the history out, as before
    // sign-in.
    commands::Services Services(bool withManager = true);

    std::vector<Added> AddedItems() const;
    std::vector<SentResult> SentResults() const;

private:
    std::shared_ptr<CHistoryItem> Add(std::string kind, const std::shared_ptr<BUDDY_::CItem>& recipient,
                                      std::wstring text, std::string eid);

    mutable std::mutex m_mutex;
    std::vector<Added> m_added;
    std::vector<SentResult> m_sent;
};

// Alice sends content to bob, whom the local service plays at three locations of weight 5, 20 and 35, each a host of
// its own answering as the test scripts it and signing with bob's key of the service's configuration, and reachable
// through the supernode's pipe as well. The content travels through her link on virtual time; her job runner steps
// the jobs.
class ContentSendTest : public CommandTest {
protected:
    ContentSendTest();
    void SetUp() override;

    // Bob's locations as the contact list holds them: weights 5, 20 and 35 (UDP) unless told otherwise.
    void LocateBob(const std::vector<int>& ranks = {5, 20, 35});
    PlayedPeer& PeerOfRank(int rank);
    // Every request that reached bob's locations, in the order of the peers.
    std::vector<PeerArrival> AllArrivals() const;
    std::size_t ArrivalCount() const { return AllArrivals().size(); }
    void AnswerEverywhere(PeerAnswer answer, const std::string& text = {});

    FakeOutgoingHistory m_history;
    std::shared_ptr<Crypt::CRsa> m_bobKey = m_config.KeyOf("bob");
    PlayedPeer m_peers[3] = {{"bob", m_bobKey}, {"bob", m_bobKey}, {"bob", m_bobKey}};
    const int m_ranks[3] = {5, 20, 35};
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
};

}  // namespace test
