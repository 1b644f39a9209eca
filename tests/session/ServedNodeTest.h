#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "net/CRsa.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/FakeContent.h"
#include "tests/session/FakeVoice.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"

namespace test {

// The client node on its own link against the local supernode, which pushes commands as the contact "bob", as the
// non-member "carol", as the channel "news" and as the dispatch account, and counts the replies. The voice side and
// the neighbours of received content are faked, writing into one journal.
class ServedNodeTest : public LinkTest {
protected:
    ServedNodeTest();
    ~ServedNodeTest() override;

    // Starts the link on a pipe, with UDP usable for the replies.
    void Start();

    PushedCommand FromBob(const std::string& body) { return {body, "bob", m_bobKey}; }
    PushedCommand FromCarol(const std::string& body) { return {body, "carol", m_carolKey}; }
    PushedCommand FromNews(const std::string& body) { return {body, "news", m_newsKey, true}; }
    PushedCommand FromDispatch(const std::string& body) { return {body, "dispatch", m_dispatchKey}; }

    // Pushes `command` and then a marker that is always answered; once the marker's answer is in, whatever
    // `command` caused has happened. The bodies of the command's replies.
    std::vector<std::string> RepliesAfter(const PushedCommand& command);
    // The one reply's body; empty when there was none (a failure when there were several).
    std::string Answer(const PushedCommand& command);
    // The ways the replies to `command` came back: "datagram" to the service's UDP address, or "pipe to " and the
    // destination they named on the pipe. Waits for `expected` ways, then for a marker's answer.
    std::set<std::string> ReplyWays(const PushedCommand& command, std::size_t expected);
    // The body of a reply whose only member "error" is `error`.
    static std::string Error(const std::string& error) { return R"({"error":")" + error + R"("})"; }
    static std::string Success() { return R"({"status":"success"})"; }

private:
    std::vector<std::string> Replies(const std::string& cid, bool expected);
    // Pushes a marker that is always answered and waits for its answer.
    void AwaitMarker();

protected:
    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    std::shared_ptr<FakeVoiceMessages> m_messages = std::make_shared<FakeVoiceMessages>(m_journal);
    std::shared_ptr<FakeVoiceHistory> m_history = std::make_shared<FakeVoiceHistory>(m_journal);
    std::shared_ptr<FakeContent> m_content = std::make_shared<FakeContent>(m_journal);
    std::shared_ptr<Crypt::CRsa> m_bobKey = SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_carolKey = SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_newsKey = SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_dispatchKey = SharedKeyPair(1024);
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CBuddy> m_carol = m_list->NewBuddy(L"carol");
    std::shared_ptr<BUDDY_::CChannel> m_news =
        std::make_shared<BUDDY_::CChannel>(L"news", 1, m_list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch = m_list->NewBuddy(L"dispatch");
    CClientNode m_node{&m_client, ContentNodeServices(m_content, m_messages, m_history)};
};

}  // namespace test
