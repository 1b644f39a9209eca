#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "platform/system/Json.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/ui/conversation/ChatContract.h"

namespace {

using conversation_test::Compact;

// The contract script on a page of a conversation in headless Chromium, with the recording window.external, for
// 16 s of virtual time.
class ChatPageInChromiumTest : public ::testing::Test, protected conversation_test::ChatContract {
protected:
    // A skip in SetUp also keeps the test body from running, so Run is reached only where the
    // browser exists.
    void SetUp() override {
        if (!test::HeadlessChromium::IsInstalled()) {
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
        }
    }

    Json::Value Run() {
        const std::string dom = test::HeadlessChromium::DumpDom(
            Page(conversation_test::ReadScript("RecordingExternal.js")), {16000, 800, 600});
        Json::Value published;
        // A page that published nothing readable fails here, with the whole DOM in the message to
        // show why.
        EXPECT_TRUE(plat::ParseJson(test::HeadlessChromium::ScriptText(dom, "results"), published)) << dom;
        return published;
    }
};

TEST_F(ChatPageInChromiumTest, EveryFunctionDoesItsPartWithAndWithoutItsElement) {
    const Json::Value published = Run();
    for (const auto& c : conversation_test::ContractCases()) {
        EXPECT_EQ(Compact(published["results"][c.function]), WithIds(c.result)) << c.function;
    }
}

TEST_F(ChatPageInChromiumTest, OutsideTextsShowLiterallyAndTheHeartBeatsEveryFiveSeconds) {
    const Json::Value published = Run();
    EXPECT_EQ(Compact(published["results"]["literalTexts"]), Compact(LiteralTexts()));
    std::string beats;
    for (const Json::Value& call : published["calls"]) {
        if (call[0].asString() == "HeartBeat") {
            // Whole seconds are compared, so a beat a few milliseconds late, say at 5003, still
            // counts as 5.
            beats += std::to_string(call[1].asInt() / 1000) + " ";
        }
    }
    // In 16 s the beats at 5, 10 and 15 s fit; the next would come at 20 s.
    EXPECT_EQ(beats, "5 10 15 ");
}

}  // namespace
