/*
 * Checks the way of a remote command from switches to the running instance. BuildRemoteCommand
 * turns the switches into JSON, or into nothing when there is nobody to address; RunRemoteSwitches
 * sends that text to the mailslot and calls the given function to start an instance when none
 * listens. A SlotMachine made by the test plays the running instance, and m_starts counts the
 * calls for a new one. The outcome tells whether this process is done, with which exit code, and
 * which command it still has to carry out itself.
 */
#include "app/entry/RemoteSwitches.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/entry/SwitchList.h"
#include "app/remote/SlotMachine.h"
#include "platform/ipc/Mailslot.h"
#include "tests/support/TempFolder.h"

namespace {

std::optional<std::string> Build(const std::vector<std::string>& arguments) {
    return BuildRemoteCommand(SwitchList(arguments, "/opt/talvik/"));
}

struct BuildCase {
    std::vector<std::string> arguments;
    const char* json;
};

TEST(RemoteSwitches, TheCommandIsWrittenInItsFixedOrder) {
    // The order of the keys does not follow the switches: /desc, /acc, /lat, /lon come out as lon,
    // lat, acc, desc. A channel of "0" or "false" is written as false, "no" is left out, and a
    // timeout that is no number becomes "0". Relative file names get the program's folder, so
    // t.txt turns into /opt/talvik/t.txt, while absolute ones stay as they are.
    const BuildCase cases[] = {
        {{"/contact=bob", "/alert=wake"}, R"({"name":"bob","message":"wake","timeout":"0"})"},
        {{"/contact=bob", "/channel=0", "/text=hi"},
         R"({"name":"bob","channel":false,"text_message":"hi","timeout":"0"})"},
        {{"/contact=bob", "/channel=false", "/text=hi"},
         R"({"name":"bob","channel":false,"text_message":"hi","timeout":"0"})"},
        {{"/contact=bob", "/channel=no", "/text=hi"}, R"({"name":"bob","text_message":"hi","timeout":"0"})"},
        {{"/contact=bob", "/timeout=45", "/audio=a.wav", "/report=/tmp/r.log", "/txtfile=t.txt", "/image=/p.png"},
         R"({"name":"bob","txtpath":"\/opt\/talvik\/t.txt","apath":"\/opt\/talvik\/a.wav","image":"\/p.png",)"
         R"("statistics_log":"\/tmp\/r.log","timeout":"45"})"},
        {{"/contact=bob", "/timeout=soon", "/alert=x"}, R"({"name":"bob","message":"x","timeout":"0"})"},
        {{"/status=away"}, R"({"name":"","timeout":"0","status":"away"})"},
        {{"/status=away", "/statustext"}, R"({"name":"","timeout":"0","status":"away","use_def_text":true})"},
        {{"/status=away", "/statustext=lunch"},
         R"({"name":"","timeout":"0","status_message":"lunch","status":"away"})"},
        {{"/statustext=lunch"}, R"({"name":"","timeout":"0","status_message":"lunch"})"},
        {{"/contact=bob", "/desc=here", "/acc=5", "/lat=59.4", "/lon=24.7"},
         R"({"name":"bob","timeout":"0","lon":"24.7","lat":"59.4","acc":"5","desc":"here"})"},
    };
    for (const BuildCase& c : cases) {
        EXPECT_EQ(Build(c.arguments), c.json) << c.arguments.front();
    }
}

TEST(RemoteSwitches, NothingToSendWithoutAContactOrStatus) {
    EXPECT_FALSE(Build({}).has_value());
    EXPECT_FALSE(Build({"/status="}).has_value());
    // Texts alone have no addressee. A /statustext alone does build a command, as the table above
    // shows.
    EXPECT_FALSE(Build({"/text=hi", "/alert=x"}).has_value());
}

class RemoteDeliveryTest : public ::testing::Test {
protected:
    test::IsolatedRoot m_root;
    int m_starts = 0;
};

TEST_F(RemoteDeliveryTest, AnEmptyStatusSendsNothingStartsNothingAndEnds) {
    // The slot exists before the switches run, so a command sent by mistake would be found by Poll
    // below.
    SlotMachine running(nullptr);
    const RemoteSwitchOutcome outcome =
        RunRemoteSwitches(SwitchList({"/status="}, "/"), [&] { return ++m_starts, true; });
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.pendingCommand, "");
    EXPECT_EQ(m_starts, 0);
    EXPECT_FALSE(running.Poll());
}

TEST_F(RemoteDeliveryTest, TheRunningInstanceReceivesTheTextUnchanged) {
    SlotMachine running(nullptr);
    // Quotes, a backslash, a line break and a word that looks like a switch all have to survive
    // the JSON and the mailslot.
    const std::string text = "say \"hi\" \\ to C:/x\r\nand /leave";
    const RemoteSwitchOutcome outcome =
        RunRemoteSwitches(SwitchList({"/contact=bob", "/text=" + text}, "/"), [&] { return ++m_starts, true; });
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(m_starts, 0) << "a running instance needs no start";
    // This has to hold before ReadCommand, whose result is used below without a check.
    ASSERT_TRUE(running.Poll());
    const auto command = running.ReadCommand();
    EXPECT_TRUE(command->valid);
    EXPECT_EQ(command->name, L"bob");
    EXPECT_EQ(command->text, std::wstring(text.begin(), text.end()));
    EXPECT_EQ(command->timeout, 0u) << "the command line always sends a timeout";
}

TEST_F(RemoteDeliveryTest, WithoutAnInstanceOneIsStartedAndTheCommandWaitsForIt) {
    // Declared outside the function so that the slot made during the start outlives the call and
    // can be polled afterwards.
    std::unique_ptr<SlotMachine> started;
    const RemoteSwitchOutcome outcome = RunRemoteSwitches(SwitchList({"/contact=bob", "/alert=x"}, "/"), [&] {
        ++m_starts;
        started = std::make_unique<SlotMachine>(nullptr);
        return true;
    });
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(m_starts, 1);
    ASSERT_TRUE(started && started->Poll());
    EXPECT_EQ(started->ReadCommand()->alertText, L"x");
}

TEST_F(RemoteDeliveryTest, ACommandNobodyReceivesStaysWithThisStart) {
    // The function counts the call and reports a failed start, which leaves the command in
    // pendingCommand.
    const RemoteSwitchOutcome outcome =
        RunRemoteSwitches(SwitchList({"/contact=bob", "/alert=x"}, "/"), [&] { return ++m_starts, false; });
    EXPECT_FALSE(outcome.done) << "this process starts as the client";
    EXPECT_EQ(m_starts, 1);
    EXPECT_EQ(outcome.pendingCommand, R"({"name":"bob","message":"x","timeout":"0"})");
}

// The command's JSON around the mailslot's limit: one that fits arrives, one a byte longer is refused before it is
// sent and no instance is started for it.
TEST_F(RemoteDeliveryTest, ACommandLongerThanAMailslotMessageIsRefusedBeforeSending) {
    SlotMachine running(nullptr);
    // The JSON's length without its text: 47 bytes with the text "a", so 46. Filling up with size
    // - frame letters, which need no escapes, makes the command exactly size bytes long.
    const std::size_t frame = Build({"/contact=bob", "/text=a"})->size() - 1;
    for (const std::size_t size : {plat::kMailslotMessageLimit, plat::kMailslotMessageLimit + 1}) {
        const std::string text(size - frame, 'a');
        const RemoteSwitchOutcome outcome =
            RunRemoteSwitches(SwitchList({"/contact=bob", "/text=" + text}, "/"), [&] { return ++m_starts, true; });
        EXPECT_TRUE(outcome.done) << size;
        const bool fits = size <= plat::kMailslotMessageLimit;
        EXPECT_EQ(outcome.exitCode, fits ? 0 : 1) << size;
        EXPECT_EQ(outcome.refusal.empty(), fits) << size;
        EXPECT_EQ(running.Poll(), fits) << size;
        // The fitting command is read before the next round, so a Poll that finds something there
        // could only mean the longer one was sent.
        if (fits) {
            EXPECT_EQ(running.ReadCommand()->text.size(), text.size());
        }
    }
    EXPECT_EQ(m_starts, 0);
}

TEST_F(RemoteDeliveryTest, ACommandTooLargeForTheMailslotFails) {
    SlotMachine running(nullptr);
    // 307200 letters. Although the start function reports failure, the outcome is done: an
    // oversized command is not kept for this process as an undelivered one is.
    const std::string text(300 * 1024, 'a');
    const RemoteSwitchOutcome outcome =
        RunRemoteSwitches(SwitchList({"/contact=bob", "/text=" + text}, "/"), [&] { return ++m_starts, false; });
    EXPECT_TRUE(outcome.done);
    EXPECT_NE(outcome.exitCode, 0) << "a failure is not told as success";
}

}  // namespace
