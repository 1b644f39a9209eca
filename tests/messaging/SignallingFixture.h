#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/CNetworkJob.h"
#include "net/CRsa.h"
#include "tests/messaging/ManagerFixture.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"

namespace test {

// Alice's voice signalling to contacts the local service plays, each at a UDP location of its own, through her link
// on virtual time; the jobs run on a job runner of their own. What crosses the service is awaited in real time.
class SignallingFixture : public ManagerFixture {
protected:
    SignallingFixture() { AnswerAsAlice(m_runner.Runner(), SharedKeyPair(1024)); }

    void SetUp() override { StartForPeers(); }
    void TearDown() override {
        m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done, 30000); });
    }

    // A played peer of that name, signing with `key`, known to the service.
    PlayedPeer& Peer(const std::string& name, const std::shared_ptr<Crypt::CRsa>& key = SharedKeyPair(2048)) {
        m_peers.push_back(std::make_unique<PlayedPeer>(name, key));
        m_service.AddPeer(*m_peers.back());
        return *m_peers.back();
    }
    // A contact of alice's with the peers' key, reachable at their locations in that order.
    std::shared_ptr<BUDDY_::CBuddy> ContactAt(const std::wstring& name, const std::vector<PlayedPeer*>& peers) {
        auto contact = m_list->NewBuddy(name);
        m_list->AddItem(contact);
        Locate(*contact, peers);
        return contact;
    }
    // `contact`, reachable at the peers' locations.
    static std::shared_ptr<BUDDY_::CBuddy> Located(const std::shared_ptr<BUDDY_::CBuddy>& contact,
                                                   const std::vector<PlayedPeer*>& peers) {
        Locate(*contact, peers);
        return contact;
    }
    static void Locate(BUDDY_::CBuddy& contact, const std::vector<PlayedPeer*>& peers) {
        std::vector<CNetworkLocation> locations;
        for (const PlayedPeer* peer : peers) {
            locations.push_back(peer->UdpLocation(5 + static_cast<int>(locations.size())));
        }
        contact.SetLocations(locations);
        if (!peers.empty()) {
            contact.SetPublicKey(PublicHalf(*peers.front()->KeyPair()));
        }
    }
    void Run(const std::shared_ptr<CNetworkJob>& job) { m_runner.Runner()->AddJob(job); }
    // Steps the clock until the job is done.
    bool RunToEnd(const std::shared_ptr<CNetworkJob>& job, std::uint64_t maxMs = 60000) {
        Run(job);
        return CycleUntil([&] { return job->IsDone(); }, maxMs);
    }

    RunnerOnExecutor m_runner;
    std::vector<std::unique_ptr<PlayedPeer>> m_peers;
};

}  // namespace test
