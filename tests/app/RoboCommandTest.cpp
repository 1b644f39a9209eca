/*
 * Steps scripted commands against a recording client and checks how each ends: its state, its
 * error text and the client calls it made. Command parses JSON into a command, and StepFor drives
 * it on a virtual clock, so waits and timeouts take no real time. The tests set the session state,
 * saved account and contact list that a command meets. The last ones have a stepped command write
 * its result line to a statistics log and check the file's bytes and mode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "app/remote/CRemoteCommand.h"
#include "app/robo/CRoboCommand.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace test {
namespace {

// A scripted command against a client the test plays: its session state, its saved account and its contact list.
class RoboCommandTest : public ::testing::Test {
protected:
    RoboCommandTest() {
        // These answers are what a command finds by default: a signed-in user with an empty
        // contact list. Tests override single ones later, as with the session state.
        m_client.SetResult("GetSettings", m_settings);
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetDispatcher", std::make_shared<CNetworkDispatcher>());
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetSessionState", SessionState::SignedIn);
    }

    std::unique_ptr<CRoboCommand> Command(const std::string& json) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
        return std::make_unique<CRoboCommand>(&m_client, CRemoteCommand::Parse(bytes, m_client.GetLog()));
    }
    // Steps once a second of virtual time until the command is done or `seconds` passed.
    void StepFor(CRoboCommand& command, int seconds) {
        // Both ends count: with 5 seconds a command that does not finish is stepped at 0, 1, 2, 3,
        // 4 and 5 s, and the clock is left at 6 s. A command already done is not stepped at all.
        for (int second = 0; second <= seconds && command.GetState() != CRoboCommandBase::kDone; ++second) {
            command.Step();
            m_clock->Advance(1000);
        }
    }
    void AddChannel(const std::wstring& name, int status) {
        // The channel is built on the list's own model lock, so both are guarded by the same one.
        auto channel = std::make_shared<BUDDY_::CChannel>(name, 0, m_list->GetModelLockPtr());
        channel->SetStatusInfo(CStatusRecord{L"", status});
        ASSERT_TRUE(m_list->AddItem(channel));
    }
    std::string Log(const CRoboCommand& command) const { return WideToUtf8(command.GetErrorText()); }

    IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    // Must be declared before the settings and the list, whose initialisers use it.
    RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings =
        std::make_shared<CUserSettingsWin32>(m_client.GetLog(), L"OrvanTeam Talvik", L"talvik");
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
};

TEST_F(RoboCommandTest, TimeoutZeroWhileSignedOutEndsAtOnceAndNeverSignsIn) {
    m_client.SetResult("GetSessionState", SessionState::SignedOut);
    // The saved account is complete, so a sign-in would be possible; it is the zero timeout that
    // prevents it.
    m_settings->SetUsername(L"alice");
    m_settings->SetPassword(L"0c9669ec677a29edba9daea8a68227df");
    auto command = Command(R"({"name":"bob","text_message":"hi","timeout":"0"})");
    command->Step();
    EXPECT_EQ(command->GetState(), CRoboCommandBase::kDone);
    EXPECT_EQ(Log(*command), "Error: not signed in");
    EXPECT_EQ(m_client.Calls("SignIn"), 0u);
}

TEST_F(RoboCommandTest, WhileSignedOutTheSavedAccountSignsInAndAMissingPasswordEndsTheCommand) {
    m_client.SetResult("GetSessionState", SessionState::SignedOut);
    m_settings->SetUsername(L"alice");
    auto withoutPassword = Command(R"({"name":"bob","text_message":"hi","timeout":20})");
    StepFor(*withoutPassword, 1);
    // This command never reached SignIn: the count of 1 checked further down belongs to the second
    // command alone.
    EXPECT_EQ(Log(*withoutPassword), "Error: no password");

    m_settings->SetPassword(L"0c9669ec677a29edba9daea8a68227df");
    auto command = Command(R"({"name":"bob","text_message":"hi","timeout":20})");
    command->Step();
    EXPECT_EQ(command->GetState(), CRoboCommandBase::kSigningIn);
    ASSERT_EQ(m_client.Calls("SignIn"), 1u);
    EXPECT_EQ((m_client.LastArgs<std::wstring, std::wstring>("SignIn")),
              std::make_tuple(std::wstring(L"alice"), std::wstring(L"0c9669ec677a29edba9daea8a68227df")));
    // The command's own limit counts from its first step, in the phase it has reached.
    m_client.SetResult("GetSessionState", SessionState::SigningIn);
    // The first step was at 0 s and the limit is 20 s, so the 25 s here are enough, and the loop
    // stops as soon as the command is done.
    StepFor(*command, 25);
    EXPECT_EQ(Log(*command), "Timeout[signing in,20s]");
}

TEST_F(RoboCommandTest, AStatusNameMustBeOneTheClientCanSet) {
    // Two different errors: "offline" and "Standby" are known status names that a command may not
    // set, while "sleeping" is no status name at all.
    for (const auto& [status, error] : {std::pair<std::string, std::string>{"offline", "Unsupported status 'offline'"},
                                        {"Standby", "Unsupported status 'Standby'"},
                                        {"sleeping", "Invalid status 'sleeping'"}}) {
        auto command = Command(R"({"status":")" + status + R"("})");
        StepFor(*command, 2);
        EXPECT_EQ(Log(*command), error);
        EXPECT_FALSE(command->IsSucceeded());
    }
    // None of the three refused names got as far as the client.
    EXPECT_EQ(m_client.Calls("SetStatus"), 0u);
    auto busy = Command(R"({"status":"Busy","status_message":"in a meeting"})");
    StepFor(*busy, 1);
    ASSERT_EQ(m_client.Calls("SetStatus"), 1u);
    const auto [record, send, remember] = m_client.LastArgs<CStatusRecord, bool, bool>("SetStatus");
    EXPECT_EQ(record.code, 3);
    EXPECT_EQ(record.text, L"in a meeting");
    // The text is also saved in the settings under the same code, 3, that was sent in the record.
    EXPECT_EQ(m_settings->GetCustomStatusMessage(3), L"in a meeting");
    EXPECT_EQ(busy->GetState(), CRoboCommandBase::kUploading);
}

TEST_F(RoboCommandTest, AChannelThatStaysConnectingEndsAfterTheWaitLimitOfFiveSecondsWithTimeoutZero) {
    AddChannel(L"ops", BUDDY_::kStatusConnecting);
    auto command = Command(R"({"name":"ops","text_message":"hi","timeout":"0"})");
    // Steps at 0 to 5 s, so a wait of exactly five seconds is still within the limit. The next
    // call steps from 6 s on and finds it passed.
    StepFor(*command, 5);
    EXPECT_NE(command->GetState(), CRoboCommandBase::kDone) << "the wait limit has not passed yet";
    StepFor(*command, 2);
    EXPECT_EQ(Log(*command), "Failed to connect to channel ops");
}

// Signed in and with its target online, a command goes through waiting, connecting and handshaking in the tick
// that handed it over: its content is posted by the first step, not two ticks later.
TEST_F(RoboCommandTest, ACommandWhoseSessionAndTargetAreReadyStartsAtItsFirstStep) {
    AddChannel(L"ops", BUDDY_::kStatusOnline);
    // A bool operation with no set result answers false, which would tell the command that its
    // content was not posted.
    m_client.SetResult("PostContent", true);
    auto command = Command(R"({"name":"ops","text_message":"hi"})");
    command->Step();
    EXPECT_EQ(m_client.Calls("PostContent"), 1u);
    EXPECT_EQ(command->GetState(), CRoboCommandBase::kUploading);
}

TEST_F(RoboCommandTest, AMissingTargetAndAMissingSoundFileEndWithTheirTexts) {
    // With "channel" false the name is looked for as a contact, and the error text says so.
    auto missing = Command(R"({"name":"nobody","channel":false,"text_message":"hi"})");
    StepFor(*missing, 1);
    EXPECT_EQ(Log(*missing), "Failed, missing contact nobody");

    AddChannel(L"ops", BUDDY_::kStatusOnline);
    const std::string path = (m_root / "missing.wav").string();
    // The path goes into the JSON unescaped, which works only while it holds no quote or
    // backslash.
    auto sound = Command(R"({"name":"ops","apath":")" + path + R"("})");
    StepFor(*sound, 3);
    EXPECT_EQ(Log(*sound), "Failed to initiate message (can't open audio file '" + path + "') to channel ops");
    EXPECT_EQ(m_client.Calls("MessageOutBegin"), 0u);
}

// The sound file must be a regular file of this user, reached without a link; the one checked is the one sent.
TEST_F(RoboCommandTest, ASoundFileBehindALinkIsRefusedAndARegularOneIsSent) {
    AddChannel(L"ops", BUDDY_::kStatusOnline);
    const auto sound = m_root / "sound.wav";
    // Four bytes are enough, since the test looks only for the call to MessageOutBegin and not at
    // any sound.
    WriteFileBytes(sound, "RIFF");
    const auto link = m_root / "link.wav";
    // The link leads to the very file that is accepted below, so being a link is the only reason
    // for the refusal.
    std::filesystem::create_symlink(sound, link);
    auto linked = Command(R"({"name":"ops","apath":")" + link.string() + R"("})");
    StepFor(*linked, 3);
    EXPECT_EQ(Log(*linked),
              "Failed to initiate message (can't open audio file '" + link.string() + "') to channel ops");
    EXPECT_EQ(m_client.Calls("MessageOutBegin"), 0u);

    auto regular = Command(R"({"name":"ops","apath":")" + sound.string() + R"("})");
    StepFor(*regular, 3);
    EXPECT_EQ(m_client.Calls("MessageOutBegin"), 1u);
}

// A log that others may read would show them every result line: it is not written to.
TEST_F(RoboCommandTest, AStatisticsLogThatOthersMayReadIsNotWritten) {
    const auto log = m_root / "stats.log";
    WriteFileBytes(log, "");
    // Replaces the whole mode, so the file is 0644 whatever the process's umask made it.
    std::filesystem::permissions(log, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    auto command = Command(R"({"status":"offline","statistics_log":")" + log.string() + R"("})");
    StepFor(*command, 1);
    command->WriteStatisticsLog();
    EXPECT_TRUE(ReadFileBytes(log).empty());
    // The refusal is reported in the client's log, once, and the empty file stays empty.
    EXPECT_EQ(m_client.Log().Count(L"Failed to write command log into file " + log.wstring()), 1u);
}

// What the statistics log gets: UTF-16LE without a byte-order mark, seven tab-ended columns and CR LF.
TEST_F(RoboCommandTest, TheResultLineOfAStatusCommandSaysNotApplicableForItsTarget) {
    const auto log = m_root / "stats.log";
    auto command = Command(R"({"status":"offline","statistics_log":")" + log.string() + R"("})");
    StepFor(*command, 1);
    command->WriteStatisticsLog();
    const std::string bytes = ReadFileBytes(log);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");
    std::wstring line;
    // Joins each pair with the low byte first, so 09 00 becomes a tab, whatever the size of
    // wchar_t here. The casts to unsigned char keep bytes from 0x80 up from turning negative and
    // spilling into the high half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        line +=
            static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    const std::wstring expected = L"\tstatus:offline\talice\tn/a\tFail\tUnsupported status 'offline'\t\r\n";
    // Only the end of the line is compared. The leading tab closes a column whose text is not
    // checked, and this makes sure that something stands before it.
    ASSERT_GT(line.size(), expected.size());
    EXPECT_EQ(line.substr(line.size() - expected.size()), expected);
    // A log created by the command is open to its owner alone, unlike the 0644 file refused above.
    EXPECT_EQ(FileMode(log), 0600u);
}

TEST_F(RoboCommandTest, WithoutALogNothingIsWrittenAndALogThatCannotBeWrittenIsLogged) {
    auto quiet = Command(R"({"status":"offline"})");
    StepFor(*quiet, 1);
    // Taken after the steps, so a difference could come only from WriteStatisticsLog.
    const auto before = FolderEntries(m_root.Path());
    quiet->WriteStatisticsLog();
    EXPECT_EQ(FolderEntries(m_root.Path()), before);

    // The parent folder does not exist and is not created, so the log cannot be opened.
    const std::string path = (m_root / "no-folder" / "stats.log").string();
    auto command = Command(R"({"status":"offline","statistics_log":")" + path + R"("})");
    StepFor(*command, 1);
    command->WriteStatisticsLog();
    EXPECT_EQ(m_client.Log().Count(L"Failed to write command log into file " + Utf8ToWide(path)), 1u);
}

}  // namespace
}  // namespace test
