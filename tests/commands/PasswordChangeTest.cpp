/*
 * Checks the request that changes the user's password: its body, the proof in it, the code each
 * reply leads to and the poster's choice to go on or stop. The proof is the MD5 of the current
 * hash, the new hash and the seconds, joined in this order. Code 0 is success and 2 an invalid
 * user name, 1 is any other refusal, 14 stands for no usable reply and 15 for a request that could
 * not be sent. The poster moves on after 14 and stops after 2.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CNetworkPasswordChange.h"
#include "foundation/HexMd5.h"
#include "tests/commands/LoadServerTest.h"
#include "tests/support/RefusingPort.h"

namespace {

using test::ServiceMessage;

constexpr const char* kSetpass = "setpass";
// 2040-01-01 00:00:00 UTC, beyond what 32 signed bits hold.
constexpr std::int64_t k2040 = 2208988800;

// Each test spells out the joined text itself, so the order of its parts is checked along with the
// digest.
std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

class PasswordChangeTest : public test::LoadServerTest {
protected:
    CNetworkPasswordChangeArgs Args(const std::string& newHash, const std::string& currentHash,
                                    const CNetworkLocation& server) {
        CNetworkPasswordChangeArgs args(&m_client, newHash, currentHash);
        args.SetAddress(server);
        return args;
    }
    // With these fixed hashes the proof is over "old1new1" followed by the seconds.
    std::shared_ptr<CNetworkPasswordChange> Change(const CNetworkLocation& server) {
        return std::make_shared<CNetworkPasswordChange>(Args("new1", "old1", server), Record());
    }
};

// With new hash "n", current hash "c" and 1767225600 seconds the digest is taken over
// "cn1767225600": the current hash comes first, although the body carries only the new one. The
// stamp is written as a text, not as a number.
TEST_F(PasswordChangeTest, TheBodyProvesTheCurrentHashWithTheTimeStampAndEscapesBothHashes) {
    const struct {
        std::string newHash;
        std::string currentHash;
        std::int64_t seconds;
        std::string body;
    } cases[] = {
        {"n", "c", 1767225600,
         R"({"command":"setpass","passhash":"n","auth":")" + Md5Of("cn1767225600") + R"(","ts":"1767225600"})"},
        {"n", "c", k2040,
         R"({"command":"setpass","passhash":"n","auth":")" + Md5Of("cn2208988800") + R"(","ts":"2208988800"})"},
        // The digest is over the hashes as they are; only the texts of the body are escaped.
        {R"(a"/b)", R"(c\d)", 5,
         R"({"command":"setpass","passhash":"a\"\/b","auth":")" + Md5Of(R"(c\da"/b5)") + R"(","ts":"5"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNetworkPasswordChange::BuildBody(Args(c.newHash, c.currentHash, {}), c.seconds), c.body);
    }
}

// The request travels enciphered for the key the load servers hand out, and its stamp is the server's time in
// 64 bits: in 2040 a 32-bit stamp would be negative.
TEST_F(PasswordChangeTest, AtAWallTimeIn2040TheRequestCarriesTheServersSecondsAndTheirDigest) {
    // The 400 ms must be dropped and not rounded, and they leave 600 ms for both requests to fall
    // within the same second. With the offset of -30 the stamp is 2208988800 - 30 = 2208988770,
    // still above 2147483647, the largest value of 32 signed bits.
    m_clock->SetUnixMs(k2040 * 1000 + 400);
    m_client.SetResult("GetServerTimeOffset", -30);
    m_login.first.AnswerCommand(kSetpass, Answer::Reply, R"({"status":"success"})");
    EXPECT_EQ(Run(Change(m_login.first.Location())), 0);
    EXPECT_EQ(Run(Change(m_login.first.Location())), 0);
    const auto requests = Received(m_login.first, kSetpass);
    ASSERT_EQ(requests.size(), 2u);
    const std::string ts = std::to_string(k2040 - 30);
    for (const ServiceMessage& request : requests) {
        EXPECT_TRUE(request.enciphered);
        EXPECT_TRUE(request.opened);
        const Json::Value body = test::BodyOf(request);
        EXPECT_EQ(body["ts"].asString(), ts);
        EXPECT_EQ(body["auth"].asString(), Md5Of("old1new1" + ts));
    }
    // Two requests within one second carry the same proof.
    EXPECT_EQ(requests[0].body, requests[1].body);
}

// A status of "success" in any case wins over an error beside it. Without it the error text
// decides: "Invalid Username" gives 2, anything else 1, and only an error that is a text and not
// empty is logged, so {"error":7} adds no line. An enciphered reply is read like a plain one. A
// reply that is no JSON object, is of another type or never comes gives 14.
TEST_F(PasswordChangeTest, TheReplyDecidesTheCode) {
    const struct {
        Answer answer;
        std::string reply;
        int code;
        std::size_t errorLines;
        std::uint64_t silentMs = 0;
    } cases[] = {
        {Answer::Reply, R"({"status":"success"})", 0, 0},
        {Answer::Reply, R"({"status":"SUCCESS","error":"x"})", 0, 0},
        {Answer::Enciphered, R"({"status":"Success"})", 0, 0},
        {Answer::Reply, R"({"error":"Invalid Username"})", 2, 1},
        {Answer::Reply, R"({"status":"failed","error":"wrong password"})", 1, 1},
        {Answer::Reply, R"({"status":"failed","error":""})", 1, 0},
        {Answer::Reply, R"({"error":7})", 1, 0},
        {Answer::Reply, R"({})", 1, 0},
        {Answer::OtherType, R"({"status":"success"})", 14, 0},
        {Answer::Reply, R"(["status","success"])", 14, 0},
        {Answer::Reply, "this is no JSON", 14, 0},
        {Answer::Refuse, "", 14, 0},
        {Answer::Silence, "", 14, 0, 20001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The log keeps the lines of earlier cases, so only the increase is compared.
        const std::size_t lines = Logged(L"pwd change: Server replies '");
        m_login.first.AnswerCommand(kSetpass, c.answer, c.reply);
        auto job = Change(m_login.first.Location());
        EXPECT_EQ(c.silentMs == 0 ? Run(job) : Outwait(job, m_login.first, kSetpass, c.silentMs), c.code);
        EXPECT_EQ(Logged(L"pwd change: Server replies '") - lines, c.errorLines);
    }
    EXPECT_EQ(Logged(L"pwd change: Server replies 'Invalid Username'"), 1u);
}

TEST_F(PasswordChangeTest, WithoutTheServersKeyOrAConnectionNothingIsSentAndTheCodeIsFifteen) {
    m_login.first.AnswerCommand(kSetpass, Answer::Reply, R"({"status":"success"})");
    test::RefusingPort refusing;
    // The list's servers can still hand out the key here, so it is the refused connection that
    // gives 15.
    EXPECT_EQ(Run(Change(test::TcpLocationOf(refusing.Address(), 0))), 15);

    // No load server hands out a key.
    test::RefusingPort first;
    test::RefusingPort second;
    UseServers({test::TcpLocationOf(first.Address(), 0), test::TcpLocationOf(second.Address(), 0)});
    // Now the job's address is reachable, but both servers of the list refuse, so the 15 comes
    // from the missing key.
    EXPECT_EQ(Run(Change(m_login.first.Location())), 15);
    EXPECT_TRUE(Received(m_login.first, kSetpass).empty());
}

// The first server's array is valid JSON but no object, which gives 14 and sends the poster on.
TEST_F(PasswordChangeTest, ThePosterTriesTheNextServerAfterAnUnusableReply) {
    m_login.first.AnswerCommand(kSetpass, Answer::Reply, R"(["success"])");
    m_login.second.AnswerCommand(kSetpass, Answer::Reply, R"({"status":"success"})");
    EXPECT_EQ(Run(commands::MakeLoadServerPoster<CNetworkPasswordChange>(
                  CNetworkPasswordChangeArgs(&m_client, "new1", "old1"), Record())),
              0);
    EXPECT_EQ(Received(m_login.first, kSetpass).size(), 1u);
    EXPECT_EQ(Received(m_login.second, kSetpass).size(), 1u);

    // A refusal ends the poster at the server that refused.
    for (auto* server : {&m_login.first, &m_login.second}) {
        server->AnswerCommand(kSetpass, Answer::Reply, R"({"error":"invalid username"})");
    }
    EXPECT_EQ(Run(commands::MakeLoadServerPoster<CNetworkPasswordChange>(
                  CNetworkPasswordChangeArgs(&m_client, "new1", "old1"), Record())),
              2);
    // Two requests come from the first poster and one from the second. The sum leaves open which
    // server got the last, as the list's current address may have changed.
    EXPECT_EQ(Received(m_login.first, kSetpass).size() + Received(m_login.second, kSetpass).size(), 3u);
}

}  // namespace
