#include <gtest/gtest.h>

#include "tests/net/LinkTestSupport.h"

namespace {

using test::LinkTest;

TEST_F(LinkTest, CommandsArriveByDatagram) {
    ASSERT_TRUE(StartLink());
    m_service.SendDatagram(test::JsonEnvelope(R"({"command":"ping"})", "c1", "r1", "bob"), LinkAddress());
    ASSERT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
    EXPECT_EQ(m_subscription.Commands()[0].value["command"].asString(), "ping");
}

}  // namespace
