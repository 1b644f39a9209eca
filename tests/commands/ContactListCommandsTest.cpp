/*
 * Runs the commands that fetch and store the contact list against two local login servers, and
 * checks the finish code, the text handed back, the log and what the servers received. A test sets
 * how a server answers a command, builds a job with Fetch or Store, and runs it until its
 * completion is recorded. Where the server stays silent, the clock is moved past the wait instead.
 * Servers and log keep their records for a whole test, so loops compare counts taken before and
 * after a job.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CNetworkBuddyListGet.h"
#include "commands/CNetworkBuddyListSend.h"
#include "tests/commands/LoadServerTest.h"
#include "tests/support/RefusingPort.h"

namespace {

using test::ServiceMessage;

constexpr const char* kGet = "get_buddy_list";
constexpr const char* kSet = "set_buddy_list";

class ContactListCommandsTest : public test::LoadServerTest {
protected:
    // The location is set on the arguments before the job is made from them. Tests that look at
    // nothing but GetBody pass an empty location, as those jobs are never run.
    std::shared_ptr<CNetworkBuddyListGet> Fetch(const CNetworkLocation& server, const std::string& hash = "h1") {
        CNetworkBuddyListGetArgs args(&m_client, hash);
        args.SetAddress(server);
        return std::make_shared<CNetworkBuddyListGet>(args, Record());
    }
    std::shared_ptr<CNetworkBuddyListSend> Store(const CNetworkLocation& server, const std::string& list) {
        CNetworkBuddyListSendArgs args(&m_client, std::make_shared<const std::string>(list));
        args.SetAddress(server);
        return std::make_shared<CNetworkBuddyListSend>(args, Record());
    }
};

// The list travels as a JSON text inside the JSON body, so its own quotes, slashes and line ends
// are escaped: a/b becomes a\/b, and the final CR and LF become \r\n.
TEST_F(ContactListCommandsTest, TheHashAndTheListAreEscapedLikeEveryOtherText) {
    EXPECT_EQ(Fetch({}, "h1")->GetBody(), R"({"command":"get_buddy_list","listhash":"h1","platform":"desktop"})");
    EXPECT_EQ(Fetch({}, R"(a"b)")->GetBody(), R"({"command":"get_buddy_list","listhash":"a\"b","platform":"desktop"})");
    EXPECT_EQ(Store({}, "{\"n\":\"a/b\"}\r\n")->GetBody(),
              R"({"command":"set_buddy_list","buddy_list":"{\"n\":\"a\/b\"}\r\n"})");
}

// Code 0 with an empty text means the caller's list is current. The status is matched without
// regard to case, and it wins even when a contact_list stands beside it. A contact_list that is an
// object instead of an array gives 7, as do a reply of another type, a refusal and 20001 ms of
// silence.
TEST_F(ContactListCommandsTest, AFetchGivesTheListAsItCameOrNothingWhenTheListIsUpToDate) {
    const std::string list = R"({"contact_list":[{"name":"bob"}],"cts":5})";
    // Long replies come deflated.
    const std::string longList = R"({"contact_list":[")" + std::string(5000, 'x') + R"("]})";
    const struct {
        Answer answer;
        std::string reply;
        int code;
        std::string text;
        std::uint64_t silentMs = 0;
    } cases[] = {
        {Answer::Reply, R"({"status":"UP TO DATE"})", 0, ""},
        {Answer::Reply, R"({"status":"up to date","contact_list":[]})", 0, ""},
        {Answer::Reply, list, 0, list},
        {Answer::Reply, longList, 0, longList},
        {Answer::Enciphered, list, 0, list},
        {Answer::Reply, R"({"contact_list":{"name":"bob"}})", 7, ""},
        {Answer::Reply, R"({"status":"error"})", 7, ""},
        {Answer::Reply, "this is no JSON", 7, ""},
        {Answer::OtherType, list, 7, ""},
        {Answer::Refuse, "", 7, ""},
        {Answer::Silence, "", 7, "", 20001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_login.first.AnswerCommand(kGet, c.answer, c.reply);
        const std::size_t asked = Received(m_login.first, kGet).size();
        auto job = Fetch(m_login.first.Location());
        // A silentMs of 0 marks a case that ends without the clock being moved past a wait.
        EXPECT_EQ(c.silentMs == 0 ? Run(job) : Outwait(job, m_login.first, kGet, c.silentMs), c.code);
        EXPECT_EQ(job->GetResultText(), c.text);
        // Only a read that the connection broke off is tried again.
        EXPECT_EQ(Received(m_login.first, kGet).size() - asked, 1u);
        // The request goes out unenciphered even in the case where the reply comes enciphered.
        EXPECT_FALSE(Received(m_login.first, kGet).back().enciphered);
    }
}

// A broken read has a code of its own, 1 instead of 7, and is the one failure here that leads to a
// second request. The list is complete JSON on the server, yet no part of it may show up in the
// result.
TEST_F(ContactListCommandsTest, AFetchCutOffWhileReadingIsTriedOnceMoreAndThenGivesOne) {
    m_login.first.AnswerCommand(kGet, Answer::CutOff, R"({"contact_list":[]})");
    auto job = Fetch(m_login.first.Location());
    EXPECT_EQ(Run(job), 1);
    EXPECT_EQ(Received(m_login.first, kGet).size(), 2u);
    EXPECT_EQ(job->GetResultText(), "");
}

// The bytes behind the header of a reply that could never be held whole are its own body, not a later reply: the
// fetch fails as soon as the header is read, without waiting for the rest or for the server to fall silent. Such a
// reply is longer than the buffer limit, or its deflated body would inflate beyond the largest body.
TEST_F(ContactListCommandsTest, AReplyTooLongToBeHeldFailsTheFetchAtOnce) {
    // The first list resists deflating, so about 750000 bytes or more arrive. The second deflates
    // to very little but inflates to 4194304 + 21 = 4194325 bytes, the 21 being the JSON around
    // the run of x.
    const struct {
        const char* name;
        std::string list;
    } cases[] = {
        {"longer than the buffer limit", R"({"contact_list":[")" + test::IncompressibleText(1000000) + R"("]})"},
        {"inflating beyond 4194304 bytes", R"({"contact_list":[")" + std::string(4194304, 'x') + R"("]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_login.first.AnswerCommand(kGet, Answer::Reply, c.list);
        const std::size_t lines = Logged(L"ParseBuffer error#3: invalid parser state 1 / 0");
        const std::size_t asked = Received(m_login.first, kGet).size();
        const std::uint64_t start = Now();
        auto job = Fetch(m_login.first.Location());
        EXPECT_EQ(Run(job), 7);
        // Less than the 20 seconds that a silent server costs, so the failure came from the header
        // and not from a wait that ran out.
        EXPECT_LT(Took(start), 20000u);
        EXPECT_EQ(job->GetResultText(), "");
        EXPECT_EQ(Logged(L"ParseBuffer error#3: invalid parser state 1 / 0") - lines, 1u);
        // Unlike a read that was cut off, this failure is not tried again.
        EXPECT_EQ(Received(m_login.first, kGet).size() - asked, 1u);
    }
}

// The arguments carry no address, because the poster fills in the load servers by turns. A
// contact_list that is a text fails the first fetch, and the second server's empty array counts as
// a full success. Had the second server been asked first, the first would have received nothing.
TEST_F(ContactListCommandsTest, ThePosterOfAFetchTriesTheNextServerForAListThatIsNoArray) {
    m_login.first.AnswerCommand(kGet, Answer::Reply, R"({"contact_list":"bob"})");
    m_login.second.AnswerCommand(kGet, Answer::Reply, R"({"contact_list":[]})");
    EXPECT_EQ(
        Run(commands::MakeLoadServerPoster<CNetworkBuddyListGet>(CNetworkBuddyListGetArgs(&m_client, "h"), Record())),
        0);
    EXPECT_EQ(Received(m_login.first, kGet).size(), 1u);
    EXPECT_EQ(Received(m_login.second, kGet).size(), 1u);
}

// Without TLS the list goes enciphered for the key the load servers hand out; the server opens it.
TEST_F(ContactListCommandsTest, AStoredListArrivesEncipheredWithItsSlashEscaped) {
    // The capital letter is deliberate input: the status of a store is matched without regard to
    // case too.
    m_login.first.AnswerCommand(kSet, Answer::Reply, R"({"status":"Success"})");
    EXPECT_EQ(Run(Store(m_login.first.Location(), R"({"name":"a/b"})")), 0);
    const ServiceMessage request = Received(m_login.first, kSet).back();
    EXPECT_TRUE(request.enciphered);
    EXPECT_TRUE(request.opened);
    EXPECT_FALSE(request.deflated);
    // Looked up in the raw body, since a parser reads \/ and / as the same character and would
    // hide a missing escape. The check after it shows that the server still gets the list as it
    // was given.
    EXPECT_NE(request.body.find(R"("buddy_list":"{\"name\":\"a\/b\"}")"), std::string::npos);
    EXPECT_EQ(test::BodyOf(request)["buddy_list"].asString(), R"({"name":"a/b"})");
}

// The server's own error text is logged when there is one, and an empty one is logged as unknown
// error. A refusal and a silence share one line, since in both no response was received. The code
// is 7 throughout, so the log alone tells the cases apart.
TEST_F(ContactListCommandsTest, AStoreFinishesWithSevenForAnyReplyButSuccessAndLogsWhy) {
    const struct {
        Answer answer;
        std::string reply;
        const wchar_t* line;
        std::uint64_t silentMs = 0;
    } cases[] = {
        {Answer::Reply, R"({"error":"list too long"})",
         L"BLSend - set_buddy_list response from server: 'list too long'"},
        {Answer::Reply, R"({"status":"failed","error":""})",
         L"BLSend - set_buddy_list response from server: unknown error"},
        {Answer::Reply, "this is no JSON", L"BLSend - Invalid set_buddy_list response from server"},
        {Answer::Refuse, "", L"BLSend - Failed to receive set_buddy_list response from server"},
        {Answer::Silence, "", L"BLSend - Failed to receive set_buddy_list response from server", 20001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::size_t lines = Logged(c.line);
        m_login.first.AnswerCommand(kSet, c.answer, c.reply);
        auto job = Store(m_login.first.Location(), "{}");
        EXPECT_EQ(c.silentMs == 0 ? Run(job) : Outwait(job, m_login.first, kSet, c.silentMs), 7);
        EXPECT_EQ(Logged(c.line) - lines, 1u);
    }
}

TEST_F(ContactListCommandsTest, AStoreWithoutTheServersKeyOrAConnectionGivesEightAndSendsNothing) {
    // With success as the prepared answer, a store that did reach the server would finish with 0
    // and fail the test.
    m_login.first.AnswerCommand(kSet, Answer::Reply, R"({"status":"success"})");
    test::RefusingPort refusing;
    EXPECT_EQ(Run(Store(test::TcpLocationOf(refusing.Address(), 0), "{}")), 8);
    EXPECT_EQ(Logged(L"BLSend - Can't connect to server"), 1u);

    // No load server hands out a key: the connection made first carries nothing, and no other is made.
    test::RefusingPort first;
    test::RefusingPort second;
    UseServers({test::TcpLocationOf(first.Address(), 0), test::TcpLocationOf(second.Address(), 0)});
    EXPECT_EQ(Run(Store(m_login.first.Location(), "{}")), 8);
    EXPECT_EQ(Logged(L"BLSend - Can't get server public key"), 1u);
    // All messages are looked at, not just set_buddy_list, so a request sent before the key was
    // known would show here whatever its command.
    EXPECT_TRUE(m_login.first.Host().Received().empty());
}

}  // namespace
