#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "session/CClientNode.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/service/NetworkPushes.h"

namespace test {

// The client node with its real handlers on its own link against the local supernode, which pushes as the
// network's dispatch account, over a real contact list holding the contact "bob" and the channel "news". The
// client plays alice, whose own key and whose key registered at the service differ, as they do for two sign-ins of
// one account. The node's neighbours record what they are asked.
class PushedCommandTest : public LinkTest {
protected:
    PushedCommandTest();
    ~PushedCommandTest() override;

    // Pushes `command` on the pipe and runs the link until the node received the marker pushed after it: whatever
    // `command` caused has happened by then.
    // Answers the cid `command` went with.
    std::string Deliver(const PushedCommand& command);
    // The neighbours' calls, "name:item" in order.
    std::vector<std::string> NeighbourCalls() const;
    std::size_t NeighbourCalls(const std::string& call) const;

    std::shared_ptr<Crypt::CRsa> m_dispatchKey;
    std::shared_ptr<Crypt::CRsa> m_ownKey;
    std::shared_ptr<Crypt::CRsa> m_registeredKey;
    NetworkPushes m_pushes;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CChannel> m_news;
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch;
    CClientNode m_node;

private:
    CClientNode::Services Neighbours();
    void Note(const std::string& call, const std::shared_ptr<BUDDY_::CItem>& item);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    int m_markers = 0;
};

}  // namespace test
