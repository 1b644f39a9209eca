#include "tests/session/ServedNodeTest.h"

#include <set>

namespace test {

ServedNodeTest::ServedNodeTest() {
    m_link = m_node.GetDispatcher();
    m_link->SetNetworkName("network");
    m_list->Reset(true);
    m_bob->SetPublicKey(PublicHalf(*m_bobKey));
    m_carol->SetPublicKey(PublicHalf(*m_carolKey));
    m_news->SetPublicKey(PublicHalf(*m_newsKey));
    m_dispatch->SetPublicKey(PublicHalf(*m_dispatchKey));
    m_list->AddItem(m_bob);
    m_list->AddItem(m_carol);
    m_carol->SetInList(false);
    m_list->AddItem(m_news);
    m_client.SetResult("GetBuddyList", m_list);
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    m_client.SetResult("GetUsername", std::string("alice"));
}

ServedNodeTest::~ServedNodeTest() {
    StopLink();
}

void ServedNodeTest::Start() {
    SocketServerStart start = Parameters();
    start.subscription = &m_node;
    ASSERT_TRUE(StartLink(start));
    ConnectPipe();
    MakeUdpReliable();
}

std::vector<std::string> ServedNodeTest::RepliesAfter(const PushedCommand& command) {
    return Replies(m_service.PushOnPipe(command), false);
}

std::string ServedNodeTest::Answer(const PushedCommand& command) {
    const auto replies = Replies(m_service.PushOnPipe(command), true);
    EXPECT_LE(replies.size(), 1u) << command.body;
    return replies.empty() ? std::string() : replies.front();
}

// A reply may overtake another on its way, so an expected one is waited for; then a marker, always answered, is
// pushed and its answer waited for, which leaves time for a second reply to come. The service runs in real time, so
// the link's clock runs no faster meanwhile. A resend of an unconfirmed reply (the same request id) is one reply.
std::vector<std::string> ServedNodeTest::Replies(const std::string& cid, bool expected) {
    if (expected) {
        EXPECT_TRUE(WaitForLink([&] { return m_service.RepliesTo(cid) > 0; }));
    }
    AwaitMarker();
    std::set<std::string> requests;
    std::vector<std::string> replies;
    for (const ServiceMessage& message : m_service.Replies(cid)) {
        if (requests.insert(message.rid).second) {
            replies.push_back(message.body);
        }
    }
    return replies;
}

std::set<std::string> ServedNodeTest::ReplyWays(const PushedCommand& command, std::size_t expected) {
    const std::string cid = m_service.PushOnPipe(command);
    const auto ways = [&] {
        std::set<std::string> found;
        for (const ServiceMessage& message : m_service.Replies(cid)) {
            found.insert(message.viaPipe ? "pipe to " + message.to : "datagram");
        }
        return found;
    };
    EXPECT_TRUE(WaitForLink([&] { return ways().size() >= expected; })) << command.body;
    AwaitMarker();
    return ways();
}

void ServedNodeTest::AwaitMarker() {
    const std::string marker = m_service.PushOnPipe(FromBob(R"({"command":"conversation_update"})"));
    EXPECT_TRUE(WaitForLink([&] { return m_service.RepliesTo(marker) > 0; }));
}

}  // namespace test
