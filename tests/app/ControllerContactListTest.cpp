#include <gtest/gtest.h>

#include <json/value.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkBuddyListGet.h"
#include "commands/CNetworkLSCommand.h"
#include "contacts/CBuddyList.h"
#include "net/CBindConsequence.h"
#include "session/CNetworkResubscribe.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Alice's logon lists bob; every load server's list reply drops him and adds carol. Protocol 1 has the controller
// subscribe the list's changes.
std::string Service(const std::string& loadServers) {
    return R"({"network": "talvik", "dispatch_account": "dispatch", "logon": {"v": 1},
        "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]}, {"name": "bob", "password": "b"}],
        "load_servers": )" +
           loadServers + "}";
}

// The login server, the only load server, also answers the channel list that the sign-in asks for: unanswered, it
// would hold the job runner's one thread for its whole time-out, the fetch waiting behind it while the supernode's
// requests starved and the load server was marked failed.
constexpr const char* kCarolReply =
    R"([{"get_buddy_list": {"contact_list": [{"name": "carol"}]}, "channel_list": {"channel_list": []}}])";

class ControllerContactListTest : public ServiceControllerFixture {
protected:
    explicit ControllerContactListTest(const std::string& loadServers = kCarolReply)
        : ServiceControllerFixture(Service(loadServers)) {
        RecordPostedJobs();
    }

    // Signs alice in with the dispatch feature on or off.
    void SignIn(bool dispatchFeature = false) {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        ASSERT_EQ(m_controller->SetDispatchAccount(m_controller->GetDispatchAccount(), dispatchFeature ? 3 : 0),
                  dispatchFeature ? 1 : 0)
            << "masked with the supported 5";
        ForgetPostedJobs();
    }

    // Fetches the list through the load servers, the reply going to the controller as its own fetch's does.
    bool FetchList() {
        std::atomic<bool> done{false};
        const CNetworkBuddyListGetArgs args(m_controller.get(), m_controller->GetBuddyList()->GetListHash());
        m_controller->PostNetworkJob(commands::MakeLoadServerPoster<CNetworkBuddyListGet>(
            args, std::make_unique<CBindConsequence>([this, &done](const std::shared_ptr<CNetworkJob>& job, bool ok) {
                m_controller->OnBuddyListGetResult(job, ok);
                done = true;
            })));
        return RunUntilState([&done] { return done.load(); });
    }

    bool InList(const std::wstring& name) const { return m_controller->GetBuddyList()->ContainsBuddy(name); }
};

TEST_F(ControllerContactListTest, AListReplyWithChangesResubscribesTheWholeListOnce) {
    SignIn();
    ASSERT_TRUE(FetchList());
    EXPECT_TRUE(InList(L"carol"));
    EXPECT_FALSE(InList(L"bob"));
    EXPECT_EQ(PostedBodies<CNetworkResubscribe>().size(), 1u);
    EXPECT_TRUE(PostedBodies<CNetworkSubscribe>().empty());
    EXPECT_TRUE(PostedBodies<CNetworkUnsubscribe>().empty());
}

TEST_F(ControllerContactListTest, WithTheDispatchFeatureAListReplySubscribesTheAddedAndUnsubscribesTheRemoved) {
    SignIn(true);
    ASSERT_TRUE(FetchList());
    const auto subscribed = PostedBodies<CNetworkSubscribe>();
    const auto unsubscribed = PostedBodies<CNetworkUnsubscribe>();
    ASSERT_EQ(subscribed.size(), 1u);
    EXPECT_NE(subscribed[0].find("carol"), std::string::npos) << subscribed[0];
    ASSERT_EQ(unsubscribed.size(), 1u);
    EXPECT_NE(unsubscribed[0].find("bob"), std::string::npos) << unsubscribed[0];
    EXPECT_TRUE(PostedBodies<CNetworkResubscribe>().empty());
}

TEST_F(ControllerContactListTest, AListReplyWithoutChangesSubscribesNothing) {
    SignIn(true);
    ASSERT_TRUE(FetchList());
    ForgetPostedJobs();
    ASSERT_TRUE(FetchList());
    EXPECT_TRUE(InList(L"carol"));
    EXPECT_TRUE(PostedBodies<CNetworkSubscribe>().empty());
    EXPECT_TRUE(PostedBodies<CNetworkUnsubscribe>().empty());
}

TEST_F(ControllerContactListTest, AnUnreadableListIsReportedAsThirtyTwoAndLeavesTheListAsItWas) {
    SignIn();
    m_controller->OnBuddyListReceived("{\"contact_list\": 7}", false);
    EXPECT_EQ(Logged(L"Invalid buddylist data (19 chars)"), 1u);
    EXPECT_EQ(Logged(L"Failed to get contact list (Invalid buddylist data)"), 1u);
    EXPECT_TRUE(InList(L"bob"));
    EXPECT_EQ(State(), SessionState::SignedIn) << "signed in, a failure only refreshes the views";
}

TEST_F(ControllerContactListTest, AListFailureWhileSigningInEndsTheSignInWithItsCode) {
    m_controller->SetSessionState(SessionState::SigningIn);
    m_controller->OnContactListResult(5, "no list");
    EXPECT_EQ(State(), SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetLastSignInError(), 5);
    EXPECT_EQ(Logged(L"Failed to get contact list (no list)"), 1u);
}

// The failed fetch asks for another at the next tick, which goes to the load servers in turn.
TEST_F(ControllerContactListTest, AFailedFetchIsRepeatedByTheTickThroughTheLoadServers) {
    SignIn();
    const CNetworkBuddyListGetArgs args(m_controller.get(), "");
    EXPECT_FALSE(m_controller->OnBuddyListGetResult(std::make_shared<CNetworkBuddyListGet>(args, nullptr), false));
    Ticks(1);
    EXPECT_EQ(Logged(L"Updated contact list is available"), 1u);
    ASSERT_TRUE(RunUntilState([this] { return InList(L"carol"); }));
    EXPECT_FALSE(InList(L"bob"));
}

class ControllerContactListSendTest : public ControllerContactListTest {
protected:
    explicit ControllerContactListSendTest(const std::string& loadServers) : ControllerContactListTest(loadServers) {}

    // Sends the list and waits until the last load server it tried has answered.
    void Send() {
        SignIn();
        m_controller->SendContactList();
        ASSERT_TRUE(RunUntilState([this] { return Logged(L"BLSend - ") > 0 || Logged(L"contact list (") > 0; }));
        Ticks(1);
    }
};

class ControllerContactListStoredTest : public ControllerContactListSendTest {
protected:
    ControllerContactListStoredTest()
        : ControllerContactListSendTest(
              R"([{"set_buddy_list": {"error": "not stored"}}, {"set_buddy_list": {"status": "success"}}])") {}
};

TEST_F(ControllerContactListStoredTest, AStoreRefusedByTheFirstLoadServerIsTakenByTheSecond) {
    Send();
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"set_buddy_list response from server: 'not stored'") == 1; }));
    Ticks(2);
    EXPECT_EQ(Logged(L"Failed to send contact list"), 0u);
}

class ControllerContactListLostTest : public ControllerContactListSendTest {
protected:
    ControllerContactListLostTest()
        : ControllerContactListSendTest(R"([{"set_buddy_list": "refuse"}, "unreachable"])") {}
};

TEST_F(ControllerContactListLostTest, AStoreThatNoLoadServerTakesEndsWithEight) {
    Send();
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"Failed to send contact list ( 8 / ") == 1; }));
    EXPECT_EQ(Logged(L"BLSend - Can't connect to server"), 1u) << "the second server was tried";
}

// A logon that sends no list to a user without a cached one leaves the user with an empty list, signed in.
class ControllerWithoutListTest : public ServiceControllerFixture {
protected:
    ControllerWithoutListTest()
        : ServiceControllerFixture(R"({"network": "talvik", "dispatch_account": "dispatch",
            "logon": {"buddy_list": false}, "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]}]})") {}
};

TEST_F(ControllerWithoutListTest, ALogonWithoutAListSignsInWithAnEmptyList) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    EXPECT_EQ(State(), SessionState::SignedIn);
    EXPECT_EQ(m_controller->GetLastSignInError(), 0);
    EXPECT_EQ(Logged(L"Invalid buddylist data"), 0u);
}

}  // namespace
}  // namespace test
