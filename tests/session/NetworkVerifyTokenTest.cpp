/*
 * Runs the job that has a login server verify a token, and checks the request it sends and the
 * result code it ends with. Each test prepares the first server or replaces the servers, then
 * steps the job by hand until it is done. The time-out test also takes over the clock, so that its
 * limit is met without waiting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/VirtualClock.h"
#include "session/CNetworkVerifyToken.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

class NetworkVerifyTokenTest : public test::LoginServiceTest {
protected:
    std::shared_ptr<CNetworkVerifyToken> NewJob(const std::string& token = "t0k3n",
                                                const std::string& signature = "s1gn") {
        return std::make_shared<CNetworkVerifyToken>(&m_client, token, signature, nullptr);
    }

    // Steps the job, as its runner does, until it is done.
    static bool StepUntilDone(CNetworkVerifyToken& job) {
        // Gives back whether the job finished in time, so that callers can assert it before they
        // read the result.
        return test::Eventually([&] {
            job.Step();
            return job.IsDone();
        });
    }
};

// The body is compared as one text, so the order of the members counts and so does the escaping,
// including the slash: `to/k"en` is sent as `to\/k\"en`. The token and the signature the server
// read from it must be the unescaped ones again.
TEST_F(NetworkVerifyTokenTest, TheBodyNamesUserNetworkTokenAndSignatureInThisOrderEscaped) {
    m_client.SetResult("GetUsername", std::string(R"(al"ice)"));
    const auto job = NewJob(R"(to/k"en)", R"(si\gn)");
    ASSERT_TRUE(StepUntilDone(*job));
    EXPECT_EQ(job->GetResult(), 0);
    const auto tokens = m_login.first.Tokens();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].body, R"({"command":"verify_token","username":"al\"ice","network":"talvik",)"
                              R"("token":"to\/k\"en","signature":"si\\gn"})");
    EXPECT_EQ(tokens[0].token, R"(to/k"en)");
    EXPECT_EQ(tokens[0].signature, R"(si\gn)");
}

// The confirmation is enciphered for alice and opens with her key.
TEST_F(NetworkVerifyTokenTest, AConfirmationFinishesWithZeroARefusalWithTheCodeOfItsError) {
    const struct {
        const char* error;
        int code;
    } cases[] = {{"", 0}, {"invalid username", 4}, {"no permission", 25}, {"token expired", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        m_login.first.RefuseTokens(c.error);
        const auto job = NewJob();
        ASSERT_TRUE(StepUntilDone(*job));
        EXPECT_EQ(job->GetResult(), c.code);
    }
    // The first server keeps its tokens over the rows, so four jobs leave four. None at the second
    // shows that a refusal is final and does not send the job to another server.
    EXPECT_EQ(m_login.first.Tokens().size(), 4u);
    EXPECT_EQ(m_login.second.Tokens().size(), 0u);
}

TEST_F(NetworkVerifyTokenTest, AnUnreachableServerFinishesWithEight) {
    test::RefusingPort refusing;
    // No second server is given, so the job has nowhere to go after the refused connection.
    m_login.UseServers(test::TcpLocationOf(refusing.Address(), 0), std::nullopt);
    const auto job = NewJob();
    ASSERT_TRUE(StepUntilDone(*job));
    EXPECT_EQ(job->GetResult(), 8);
}

TEST_F(NetworkVerifyTokenTest, TheEnginesTimeOutFinishesWithOne) {
    plat::ScopedVirtualClock clock;
    m_login.first.StaySilent(true);
    const auto job = NewJob();
    // The request must have reached the silent server before the clock is moved, so that the
    // time-out is that of a request already waiting for its answer.
    ASSERT_TRUE(test::Eventually([&] {
        job->Step();
        return m_login.first.Tokens().size() == 1;
    }));
    job->Step();
    EXPECT_FALSE(job->IsDone());
    // The limit has to be passed, not just reached: at 10000 the job still waits, at 10001 it
    // ends.
    clock->Advance(10000);
    job->Step();
    EXPECT_FALSE(job->IsDone());
    clock->Advance(1);
    job->Step();
    ASSERT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), 1);
    EXPECT_EQ(Logged(L"NetworkVerifyToken failure: 'timeout'"), 1u);
}

}  // namespace
