/*
 * Runs a history manager on a scripted client and a virtual clock, and lets a test wait for its
 * worker and read what its listener heard. The client's PostNetworkJob is scripted before any
 * manager exists, so every posted job lands in a list. A test calls StartManager, acts on the
 * manager, waits with Until, and may stop and start again over the same folder.
 */
#include "tests/history/HistoryManagerFixture.h"

#include <algorithm>

#include "net/CNetworkJob.h"
#include "tests/support/VirtualTime.h"

namespace history_test {

HistoryManagerFixture::HistoryManagerFixture() {
    m_client.On("PostNetworkJob", [this](const std::shared_ptr<CNetworkJob>& job) {
        std::lock_guard lock(m_jobsMutex);
        m_jobs.push_back(job);
        return true;
    });
}

HistoryManagerFixture::~HistoryManagerFixture() {
    // Left to member destruction, the manager would go after the job list and its mutex, which its
    // last pass may still reach through the scripted call.
    StopManager();
}

void HistoryManagerFixture::StartManager() {
    m_manager = std::make_unique<CHistoryManager>(&m_client, L"alice", HistoryFolder(), MESSAGING::Services{});
    m_manager->AddClient(m_reader);
    ASSERT_TRUE(Until([this] { return !m_manager->IsLoading(); }));
}

void HistoryManagerFixture::StopManager() {
    m_manager.reset();
}

bool HistoryManagerFixture::Until(const std::function<bool()>& done, std::uint64_t limitMs) {
    return test::RunUntil(*m_clock, done, limitMs);
}

bool HistoryManagerFixture::Journaled(const std::string& line) const {
    const auto journal = m_reader->Journal();
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

std::vector<std::string> HistoryManagerFixture::JournalAfter(const std::string& from) const {
    const auto journal = m_reader->Journal();
    const auto found = std::find(journal.begin(), journal.end(), from);
    // With a journal of a, b, c, the line a gives b, c; both c and an unknown line give an empty
    // list.
    return found == journal.end() ? std::vector<std::string>() : std::vector<std::string>(found + 1, journal.end());
}

std::shared_ptr<CAudioOutHistoryItem> HistoryManagerFixture::SentVoice(int packets) {
    auto item = m_manager->CreateOutgoingVoiceItem("opus", "", "", "eid-1");
    item->AddRecipientContact(m_bob);
    item->SetRecipientCount(1);
    const AudioPacketRecord header = Packet(0x11, 4, 0);
    item->AddPacket(header.bytes, header.length, 0);
    for (int index = 0; index < packets; ++index) {
        const AudioPacketRecord packet = Packet(static_cast<std::uint8_t>(0x20 + index), 6, 60);
        item->AddPacket(packet.bytes, packet.length, packet.durationMs);
    }
    return item;
}

std::vector<std::shared_ptr<CNetworkJob>> HistoryManagerFixture::PostedJobs() const {
    std::lock_guard lock(m_jobsMutex);
    return m_jobs;
}

}  // namespace history_test
