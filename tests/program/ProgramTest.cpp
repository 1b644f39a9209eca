#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

constexpr int kExitLimitMs = 60000;
constexpr std::uint32_t kSignInLimitMs = 60000;

// The program `talvik` as a user runs it: installed into a folder of its own (its "servers.config" beside it), with
// a home and a runtime folder of its own, so that its settings, log, named events and mailslot meet nobody else's.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        std::filesystem::create_directories(m_root / "install");
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
        std::error_code error;
        std::filesystem::create_hard_link(TALVIK_PROGRAM, Program(), error);
        if (error) {
            std::filesystem::copy_file(TALVIK_PROGRAM, Program());
        }
    }

    std::string Program() const { return (m_root / "install" / "talvik").string(); }

    // Starts the local service with alice and bob and names its login server beside the program.
    void StartService() {
        WriteFileBytes(m_root / "service.json", R"({"network": "talvik", "dispatch_account": "dispatch",
            "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]},
                         {"name": "bob", "password": "b", "contacts": ["alice"]}]})");
        m_service = std::make_unique<ChildProcess>(
            std::vector<std::string>{TALVIK_LOCALSERVICE, (m_root / "service.json").string(), "120"});
        const std::string login = Printed("login");
        Printed("supernode");
        const std::string key = Printed("login_key");
        WriteFileBytes(m_root / "install" / "servers.config",
                       R"({"network":"talvik","login":")" + login + R"(","login_key":")" + key + R"("})");
    }
    std::string Printed(const std::string& name) {
        const std::string line = m_service->ReadLine();
        return line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : std::string();
    }

    std::unique_ptr<ChildProcess> Run(std::vector<std::string> arguments, const std::string& input = {}) {
        arguments.insert(arguments.begin(), Program());
        return std::make_unique<ChildProcess>(arguments, input, true);
    }
    // The exit status of the program once it ended by itself (-1 when it did not end), its output unread: a
    // program it started may hold the output open.
    int RunForStatus(std::vector<std::string> arguments, const std::string& input = {}) {
        return Run(std::move(arguments), input)->WaitForExit(kExitLimitMs).value_or(-1);
    }
    // The program's whole output once it ended by itself, and its exit status (-1 when it did not end).
    std::pair<int, std::string> RunToEnd(std::vector<std::string> arguments, const std::string& input = {}) {
        auto program = Run(std::move(arguments), input);
        std::string output;
        for (std::string line = program->ReadLine(); !line.empty(); line = program->ReadLine()) {
            output += line + "\n";
        }
        return {program->WaitForExit(kExitLimitMs).value_or(-1), output};
    }

    static std::string WideToUtf16Le(const std::wstring& text) { return foundation::WideToUtf16LeBytes(text); }
    // The client's log (UTF-16LE) as UTF-8.
    std::string LogText() const {
        const std::string bytes = ReadFileBytes(m_root / "home" / ".config" / "OrvanTeam Talvik" / "log.txt");
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        }
        return WideToUtf8(foundation::Utf16ToWide(units));
    }
    bool LogShows(const std::string& text, std::uint32_t limitMs = kSignInLimitMs) const {
        return Eventually([&] { return LogText().find(text) != std::string::npos; }, limitMs);
    }

    TempFolder m_root;
    ScopedEnvironment m_home{"HOME", (m_root / "home").c_str()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_root / "run").c_str()};
    ScopedEnvironment m_machine{"XDG_CONFIG_DIRS", (m_root / "machine").c_str()};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", nullptr};
    ScopedEnvironment m_state{"XDG_STATE_HOME", nullptr};
    std::unique_ptr<ChildProcess> m_service;
};

TEST_F(ProgramTest, AStartWithoutServerConfigurationTellsItAndEndsWithSix) {
    const auto [status, output] = RunToEnd({});
    EXPECT_EQ(status, 6);
    EXPECT_NE(output.find("Network is not configured properly. Try to reinstall the application."), std::string::npos)
        << output;
}

TEST_F(ProgramTest, HelpListsTheSwitchesAndEndsWithZeroAndAnUnknownSwitchIsToldAndIgnored) {
    const auto [helpStatus, help] = RunToEnd({"--help"});
    EXPECT_EQ(helpStatus, 0);
    for (const char* line : {"--username=NAME", "--password=-", "--contact=NAME", "--status=STATUS"}) {
        EXPECT_NE(help.find(line), std::string::npos) << help;
    }
    const auto [status, output] = RunToEnd({"--frobnicate=secret"});
    EXPECT_EQ(status, 6) << "ignored: the start goes on as without it";
    EXPECT_NE(output.find("Unknown switch ignored: frobnicate\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("secret"), std::string::npos);
}

// Without windows the terminal is the sign-in dialog: a wrong password says so on standard error, and the start
// keeps running without trying the refused account again.
TEST_F(ProgramTest, AWrongPasswordPrintsItsErrorTextAndARightOneSaysSignedInOnce) {
    StartService();
    auto refused = Run({"--username=alice", "--password=-"}, "wrong\n");
    EXPECT_EQ(refused->ReadLine(),
              "Sign-in failed: Invalid username or password. Please enter valid username and password and try again.");
    EXPECT_FALSE(refused->HasExited());
    refused->Signal(SIGTERM);
    EXPECT_EQ(refused->WaitForExit(kExitLimitMs), 0);

    auto accepted = Run({"--username=alice", "--password=-"}, "a\n");
    EXPECT_EQ(accepted->ReadLine(), "Signed in as alice");
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    accepted->Signal(SIGTERM);
    EXPECT_EQ(accepted->WaitForExit(kExitLimitMs), 0);
    EXPECT_EQ(accepted->ReadLine(), "") << "the success is told once";
}

TEST_F(ProgramTest, APasswordOnTheCommandLineIsRefusedWithoutShowingIt) {
    const auto [status, output] = RunToEnd({"--username=alice", "--password=secret-word"});
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("A password is not taken on the command line"), std::string::npos) << output;
    EXPECT_EQ(output.find("secret-word"), std::string::npos);
}

TEST_F(ProgramTest, TheInstallerSwitchesTellWhatHasNoCounterpartAndFail) {
    auto [installStatus, installOutput] = RunToEnd({"/install"});
    EXPECT_EQ(installStatus, 0);
    EXPECT_NE(installOutput.find("Firewall exceptions are not supported"), std::string::npos) << installOutput;
    EXPECT_EQ(ReadFileBytes(m_root / "install" / "talvik.ini"), "instance=\r\nportable=0\r\n");
    EXPECT_EQ(RunForStatus({"-save_config_file_text", "-json_config=e30="}), 1);
    const auto [msiStatus, msiOutput] = RunToEnd({"-msiinstall", "-orvannetwork=work"});
    EXPECT_EQ(msiStatus, 1);
    EXPECT_NE(msiOutput.find("work was not fetched"), std::string::npos) << msiOutput;
}

TEST_F(ProgramTest, AStartSignsInWithThePasswordFromStandardInputAnswersACommandAndSignsOutOnSigterm) {
    StartService();
    auto first = Run({"--username=alice", "--password=-"}, "a\n");
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    const auto report = m_root / "report.txt";
    EXPECT_EQ(
        RunForStatus({"--contact=nobody", "--channel=0", "--text=hi", "--timeout=20", "--report=" + report.string()}),
        0);
    const std::string line = "\tFail\tFailed, missing contact nobody\t\r\n";
    const std::string expected = WideToUtf16Le(L"\talice\tnobody" + Utf8ToWide(line));
    EXPECT_TRUE(Eventually([&] { return ReadFileBytes(report).ends_with(expected); }, kSignInLimitMs));
    // A second start of the same network only asks the first to show itself.
    EXPECT_EQ(RunForStatus({}), 0);
    EXPECT_FALSE(first->HasExited());
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(kExitLimitMs), 0);
    EXPECT_NE(LogText().find("Successfull sign out of sn"), std::string::npos) << LogText();
}

// Another start of the account on another machine (a home and a runtime folder of its own) asks the service to sign
// the first out; the first one's history and settings stay as they were.
TEST_F(ProgramTest, ASecondInstanceOfTheAccountElsewhereSignsTheFirstOut) {
    StartService();
    auto first = Run({"--username=alice", "--password=-"}, "a\n");
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    const auto folder = m_root / "home" / ".config" / "OrvanTeam Talvik";

    const auto elsewhere = m_root / "elsewhere";
    std::filesystem::create_directories(elsewhere / "home");
    std::filesystem::create_directories(elsewhere / "run");
    std::filesystem::permissions(elsewhere / "run", std::filesystem::perms::owner_all);
    ChildProcess second(
        {"env", "HOME=" + (elsewhere / "home").string(), "XDG_RUNTIME_DIR=" + (elsewhere / "run").string(), Program(),
         "--username=alice", "--password=-"},
        "a\n", true);
    ASSERT_TRUE(LogShows("Signing out: kicked by")) << LogText();
    EXPECT_FALSE(first->HasExited());
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(kExitLimitMs), 0);
    EXPECT_FALSE(ReadFileBytes(folder / "talvik.config").empty());
    EXPECT_GT(std::filesystem::file_size(folder / "alice_db"), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "alice_adata"));
    second.Signal(SIGTERM);
    EXPECT_EQ(second.WaitForExit(kExitLimitMs), 0);
}

TEST_F(ProgramTest, AStartSignsInWithThePasswordOfAPrivateFile) {
    StartService();
    WriteFileBytes(m_root / "password", "b\n");
    ::chmod((m_root / "password").c_str(), 0600);
    auto program = Run({"--username=bob", "--password-file=" + (m_root / "password").string()});
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    program->Signal(SIGINT);
    EXPECT_EQ(program->WaitForExit(kExitLimitMs), 0);
}

TEST_F(ProgramTest, ACommandThatFindsNoInstanceStartsOneWithThePasswordOnItsInputAndIsDelivered) {
    StartService();
    EXPECT_EQ(RunForStatus({"--username=alice", "--password=-", "--contact=nobody", "--channel=0"}, "a\n"), 0);
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    // The started instance is no child of the test: the installer's request to end reaches it.
    EXPECT_EQ(RunForStatus({"-preinstall"}), 0);
    EXPECT_TRUE(LogShows("Successfull sign out of sn")) << LogText();
}

}  // namespace
}  // namespace test
