/*
 * Runs the job that compares a user's own key with the one the network holds, and counts the
 * mismatches it reports. GetPublicKey on the recording client is answered by a real query to the
 * local login servers, while the own key is set row by row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "session/CNetworkCheckMyKey.h"
#include "session/CPublicKeyQuery.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/TestKeys.h"

namespace {

// The controller's look-up of the network's key of a user, at the local login servers.
class NetworkCheckMyKeyTest : public test::LoginServiceTest {
protected:
    NetworkCheckMyKeyTest() {
        m_client.On("GetPublicKey", [this](const std::string& userName) {
            return CPublicKeyQuery(&m_client).GetByUserName(userName, "talvik");
        });
    }
};

TEST_F(NetworkCheckMyKeyTest, AMissingOrDifferentKeyIsReportedOnceAnEqualOneNot) {
    const struct {
        const char* name;
        const char* userName;
        std::shared_ptr<Crypt::CRsa> own;
        std::size_t mismatches;
    } cases[] = {
        {"equal", "alice", m_config.KeyOf("alice"), 0},
        {"different", "alice", test::SharedKeyPair(512), 1},
        {"no own key", "alice", nullptr, 1},
        {"unknown to the network", "carol", m_config.KeyOf("alice"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_client.SetResult("GetUsername", std::string(c.userName));
        m_client.SetResult("GetRsa", c.own);
        // The client counts calls over all rows, so each row subtracts what came before it. The
        // second Step runs on a finished job and must add nothing, or "different" would give 2
        // instead of 1.
        const std::size_t before = m_client.Calls("OnServerKeyMismatch");
        CNetworkCheckMyKey job(&m_client);
        EXPECT_FALSE(job.IsDone());
        job.Step();
        EXPECT_TRUE(job.IsDone());
        job.Step();
        EXPECT_EQ(m_client.Calls("OnServerKeyMismatch") - before, c.mismatches);
    }
}

}  // namespace
