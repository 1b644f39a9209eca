/*
 * Signs alice in under three different settings and checks that the logon's first request, the
 * subscribe and the status update carry the same feature bits. Each case makes a new controller,
 * while the service and the messages it has recorded stay. Counts taken before a sign-in therefore
 * tell its messages from those of earlier cases.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

// The flags the service sees at the sign-in: on the logon's first request, on the subscribe and on the own status.
class ControllerFeatureFlagsTest : public ServiceControllerFixture {
protected:
    // The bodies of `command` that the supernode received, in order.
    std::vector<Json::Value> AtSupernode(const std::string& command) const {
        std::vector<Json::Value> bodies;
        for (const ServiceMessage& message : m_service->Supernode().Received()) {
            // Order of arrival is kept, so a count taken earlier is the index of the first newer
            // body.
            if (!message.raw && CommandOf(message) == command) {
                bodies.push_back(BodyOf(message));
            }
        }
        return bodies;
    }
    std::optional<Json::Value> NewestLogonInit() const {
        // Each match replaces the one before; empty when no logon was started.
        std::optional<Json::Value> newest;
        for (const ServiceMessage& message : m_service->Login().LogonRequests()) {
            if (CommandOf(message) == "logon_init") {
                newest = BodyOf(message);
            }
        }
        return newest;
    }
};

TEST_F(ControllerFeatureFlagsTest, TheSignInsRequestsCarryTheFeaturesOfTheSettingsAndAskForTheServersKick) {
    struct Case {
        const char* settings;
        unsigned features;
        unsigned disabled;
    };
    // A feature switched off moves its bit from `f` to `df`: 1791 - 4 = 1787, with 4 in `df`.
    const Case cases[] = {
        {"{}", 1791 | 0x8000, 0},
        {R"({"adHocsAllowed": false})", 1787 | 0x8000, 4},
        {R"({"ServerKickDisabled": true})", 1791, 0x8000},
    };
    for (const Case& c : cases) {
        ReleaseController();
        // Written before the controller is made, because MakeController reads the settings.
        WriteSettings(c.settings, Servers());
        MakeController(Servers()).Init();
        const std::size_t subscribes = AtSupernode("subscribe").size();
        const std::size_t statuses = AtSupernode("status_update").size();
        ASSERT_TRUE(SignInAs(L"alice", "a")) << c.settings;
        ASSERT_EQ(State(), SessionState::SignedIn) << c.settings;
        ASSERT_TRUE(RunUntilState([&] { return AtSupernode("status_update").size() > statuses; })) << c.settings;
        const auto init = NewestLogonInit();
        ASSERT_TRUE(init) << c.settings;
        ASSERT_GT(AtSupernode("subscribe").size(), subscribes) << c.settings;
        const Json::Value subscribe = AtSupernode("subscribe").back();
        // The first status after the sign-in, even if more have followed.
        const Json::Value status = AtSupernode("status_update")[statuses];
        for (const Json::Value* body : {&*init, &subscribe, &status}) {
            EXPECT_EQ((*body)["f"].asUInt(), c.features) << c.settings << " " << (*body)["command"].asString();
            EXPECT_EQ((*body)["df"].asUInt(), c.disabled) << c.settings << " " << (*body)["command"].asString();
        }
        // The subscribe has a kick message only while bit 0x8000 is among the features.
        EXPECT_EQ(subscribe["kick_message"].isString(), (c.features & 0x8000) != 0) << c.settings;
    }
}

}  // namespace
}  // namespace test
