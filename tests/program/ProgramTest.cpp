#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CHeadlessFrame.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/history/SqliteRows.h"
#include "tests/program/ConfigWizardLook.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedWindow.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/dialogs/wizards/CWizardDownloadConfig.h"

namespace test {
namespace {

constexpr const char* kWizardTitle = "Configure OrvanTeam client";

TEST_F(ProgramTest, AStartWithoutServerConfigurationTellsItAndEndsWithSix) {
    const auto [status, output] = RunToEnd({});
    EXPECT_EQ(status, 6);
    EXPECT_NE(output.find("Network is not configured properly. Try to reinstall the application."), std::string::npos)
        << output;
    EXPECT_NE(output.find("-orvannetwork=NAME or -orvanserver=ADDRESS"), std::string::npos) << output;
}

// The program's HTTPS trusts the system's authorities alone, so the tests' configuration server is reached as a
// server typed with "http://", which is fetched as typed.
TEST_F(ProgramTest, AStartWithoutServerConfigurationDownloadsTheOneItsSwitchNamesAndSignsIn) {
    StartService();
    const std::string config = ReadFileBytes(m_root / "install" / "servers.config");
    std::filesystem::remove(m_root / "install" / "servers.config");
    LoopbackHttpServer server([&](const HttpRequestRecord& request) {
        return request.target == "/download/win-servers.config" ? TextReply(config) : TextReply("missing", 404);
    });
    auto client = Run({"-orvanserver=" + server.Url(""), "--username=alice", "--password=-"}, "a\n");
    EXPECT_EQ(client->ReadLine(), "Signed in as alice");
    EXPECT_EQ(ReadFileBytes(m_root / "install" / "servers.config"), config);
    client->Signal(SIGTERM);
    EXPECT_EQ(client->WaitForExit(kExitLimitMs), 0);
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

TEST_F(ProgramTest, TheInstallerSwitchesTellWhatHasNoCounterpartOrNeedsADisplayAndFail) {
    auto [installStatus, installOutput] = RunToEnd({"/install"});
    EXPECT_EQ(installStatus, 0);
    EXPECT_NE(installOutput.find("Firewall exceptions are not supported"), std::string::npos) << installOutput;
    EXPECT_EQ(ReadFileBytes(m_root / "install" / "talvik.ini"), "instance=\r\nportable=0\r\n");
    EXPECT_EQ(RunForStatus({"-save_config_file_text", "-json_config=e30="}), 1);
    const auto [wizardStatus, wizardOutput] = RunToEnd({"-msiinstall"});
    EXPECT_EQ(wizardStatus, 1) << "no display for the wizard";
    EXPECT_NE(wizardOutput.find("The configuration wizard needs a display"), std::string::npos) << wizardOutput;
}

TEST_F(ProgramTest, TheInstallersConfigurationStepSavesTheDownloadOrTellsWhyNot) {
    const std::string config = R"({"network":"acme","login":"login.acme.test:5222"})";
    LoopbackHttpServer server([&](const HttpRequestRecord&) { return TextReply(config); });
    const auto [status, output] = RunToEnd({"-msiinstall", "-orvanserver=" + server.Url("")});
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ReadFileBytes(m_root / "install" / "servers.config"), config);

    const RefusingPort closed;
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(closed.Address().sin_port));
    const auto [failed, failure] = RunToEnd({"-msiinstall", "-orvanserver=" + refused});
    EXPECT_EQ(failed, 1);
    EXPECT_NE(failure.find("Cannot connect to " + refused + "/download/servers.config"), std::string::npos) << failure;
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

// With AllowMultipleInstances a later start runs beside the first instead of asking it to show itself: alice and bob
// sign in from the same home, both keep running, and both end on SIGTERM.
TEST_F(ProgramTest, WithMultipleInstancesAllowedASecondStartRunsBesideTheFirst) {
    StartService(true);
    {
        const auto settings = CHeadlessFrame(ReadFileBytes(m_root / "install" / "servers.config")).GetSettings();
        settings->SetAllowMultipleInstances(true);
        ASSERT_TRUE(settings->Save(L""));
    }
    auto alice = Run({"--username=alice", "--password=-"}, "a\n");
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    auto bob = Run({"--username=bob", "--password=-"}, "b\n");
    ASSERT_TRUE(LogShows("Connected to supernode [", {}, 2)) << LogText();
    EXPECT_FALSE(alice->HasExited());
    EXPECT_FALSE(bob->HasExited());
    alice->Signal(SIGTERM);
    bob->Signal(SIGTERM);
    EXPECT_EQ(alice->WaitForExit(kExitLimitMs), 0);
    EXPECT_EQ(bob->WaitForExit(kExitLimitMs), 0);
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

// The sender waits two and a half seconds for the instance it started; one that comes up later (a loaded machine
// under the sanitizers) leaves the command with the sender, which then starts as the client and runs it itself, or,
// where the started instance passed the single-instance check first, hands the command to it once it listens. On
// every road an instance signs in with the password given on the sender's input and runs the command, whose result
// line is written; only then does the installer's request to end come, and it reaches that instance, also one that
// is no child of the test.
TEST_F(ProgramTest, ACommandThatFindsNoInstanceStartsOneWithThePasswordOnItsInputAndIsDelivered) {
    StartService();
    const auto report = m_root / "report.txt";
    auto sender = Run({"--username=alice", "--password=-", "--contact=nobody", "--channel=0", "--text=hi",
                       "--timeout=20", "--report=" + report.string()},
                      "a\n");
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    const std::string expected = WideToUtf16Le(L"\talice\tnobody\tFail\tFailed, missing contact nobody\t\r\n");
    ASSERT_TRUE(Eventually([&] { return ReadFileBytes(report).ends_with(expected); }, kSignInLimitMs)) << LogText();
    EXPECT_EQ(RunForStatus({"-preinstall"}), 0);
    EXPECT_EQ(sender->WaitForExit(kExitLimitMs), 0);
    EXPECT_TRUE(LogShows("Successfull sign out of sn")) << LogText();
}

// Bob ends by SIGTERM as soon as a text and a voice message from alice have reached him: he signs out, ends with 0,
// and his history holds both, the voice message with its duration and its payload file.
TEST_F(ProgramTest, SigtermRightAfterAVoiceMessageArrivedEndsCleanlyWithTheHistoryWhole) {
    const auto bobHome = BobHome();
    std::unique_ptr<ChildProcess> alice;
    std::unique_ptr<ChildProcess> bob;
    ASSERT_NO_FATAL_FAILURE(StartAliceAndBob(alice, bob));
    const std::string report = "--report=" + (m_root / "report.txt").string();
    EXPECT_EQ(RunForStatus({"--contact=bob", "--channel=0", "--timeout=20", report, "--text=Hello Bob"}), 0);
    EXPECT_EQ(RunForStatus({"--contact=bob", "--channel=0", "--timeout=20", report, "--audio=" + WriteTone()}), 0);
    ASSERT_TRUE(LogShows("Received text_message", bobHome)) << LogText(bobHome);
    ASSERT_TRUE(LogShows("Received end_message", bobHome)) << LogText(bobHome);

    bob->Signal(SIGTERM);
    EXPECT_EQ(bob->WaitForExit(kExitLimitMs), 0);
    EXPECT_NE(LogText(bobHome).find("Successfull sign out of sn"), std::string::npos) << LogText(bobHome);
    const auto texts = HistoryRows(bobHome, "bob", "SELECT Contact, Message FROM Entries WHERE Type=7 AND Incoming=1");
    EXPECT_EQ(texts, (std::vector<history_test::Row>{{"T:alice", "T:Hello Bob"}}));
    const auto voice =
        HistoryRows(bobHome, "bob", "SELECT HistoryId, Duration FROM Entries WHERE Type=1 AND Incoming=1");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_GE(std::stoi(voice[0][1].substr(2)), 900) << voice[0][1];
    const auto payload = SettingsFolder(bobHome) / "bob_adata" / (voice[0][0].substr(2) + ".aud");
    EXPECT_TRUE(std::filesystem::is_regular_file(payload)) << payload;
    alice->Signal(SIGTERM);
    EXPECT_EQ(alice->WaitForExit(kExitLimitMs), 0);
}

// Bob's program ends and starts again, with a key and a port of its own, while alice stays signed in. Her next voice
// message, sent first through the tunnel to his old client, is sent again and reaches the new one, which keeps it
// whole; her next text is accepted, and so are her next voice messages, the last through the tunnel set up with the
// new client.
TEST_F(ProgramTest, AfterTheRecipientRestartsVoiceAndTextsReachIt) {
    const auto bobHome = BobHome();
    std::unique_ptr<ChildProcess> alice;
    std::unique_ptr<ChildProcess> bob;
    ASSERT_NO_FATAL_FAILURE(StartAliceAndBob(alice, bob));
    const auto report = m_root / "report.txt";
    const std::string tone = "--audio=" + WriteTone();
    const auto sendToBob = [&](const std::string& what) {
        return RunForStatus({"--contact=bob", "--channel=0", "--timeout=20", "--report=" + report.string(), what});
    };
    // A voice message ends with its end, or with the pause of the tunnel it went through.
    const auto bobHeardTheEnds = [&](std::size_t count, std::uint32_t limitMs) {
        return Eventually(
            [&] {
                const std::string log = LogText(bobHome);
                return Occurrences(log, "Received end_message") + Occurrences(log, "Received message_pause") >= count;
            },
            limitMs);
    };
    EXPECT_EQ(sendToBob(tone), 0);
    ASSERT_TRUE(bobHeardTheEnds(1, kSignInLimitMs)) << LogText(bobHome);
    bob->Signal(SIGTERM);
    ASSERT_EQ(bob->WaitForExit(kExitLimitMs), 0);

    bob = RunAt(bobHome, {"--username=bob", "--password=-"}, "b\n");
    ASSERT_TRUE(LogShows("Connected to supernode [", bobHome, 2)) << LogText(bobHome);
    EXPECT_EQ(sendToBob(tone), 0);
    ASSERT_TRUE(bobHeardTheEnds(2, kResendLimitMs)) << LogText(bobHome);
    EXPECT_EQ(sendToBob("--text=After your restart"), 0);
    ASSERT_TRUE(LogShows("Received text_message", bobHome)) << LogText(bobHome);
    EXPECT_EQ(sendToBob(tone), 0);
    ASSERT_TRUE(bobHeardTheEnds(3, kSignInLimitMs)) << LogText(bobHome);
    // Through the tunnel set up with the new client.
    EXPECT_EQ(sendToBob(tone), 0);
    ASSERT_TRUE(bobHeardTheEnds(4, kSignInLimitMs)) << LogText(bobHome);
    const std::string delivered = "\talice\tbob\tOK\tSuccess\t\r\n";
    EXPECT_TRUE(Eventually([&] { return Occurrences(Utf16LeFileText(report), delivered) == 5; }, kSignInLimitMs))
        << Utf16LeFileText(report);

    bob->Signal(SIGTERM);
    EXPECT_EQ(bob->WaitForExit(kExitLimitMs), 0);
    EXPECT_EQ(LogText(bobHome).find("Unknown sender or signature verification failed"), std::string::npos);
    const auto texts = HistoryRows(bobHome, "bob", "SELECT Message FROM Entries WHERE Type=7 AND Incoming=1");
    EXPECT_EQ(texts, (std::vector<history_test::Row>{{"T:After your restart"}}));
    const auto voice = HistoryRows(
        bobHome, "bob", "SELECT HistoryId, Duration FROM Entries WHERE Type=1 AND Incoming=1 ORDER BY Timestamp");
    ASSERT_EQ(voice.size(), 4u);
    for (const auto& row : voice) {
        EXPECT_GE(std::stoi(row[1].substr(2)), 900) << row[1];
        EXPECT_TRUE(
            std::filesystem::is_regular_file(SettingsFolder(bobHome) / "bob_adata" / (row[0].substr(2) + ".aud")))
            << row[0];
    }

    alice->Signal(SIGTERM);
    EXPECT_EQ(alice->WaitForExit(kExitLimitMs), 0);
    // None of her four is marked failed; the one resent after the restart is marked sent by its accepted end, or
    // received once bob's receipt came. One whose end went as a tunnel's pause keeps the status of its start, as an
    // accepted pause changes none: on a loaded machine the resent one's end can go as a pause too.
    const auto sent =
        HistoryRows(m_root / "home", "alice", "SELECT DeliveryStatus FROM Entries WHERE Type=2 ORDER BY Timestamp");
    ASSERT_EQ(sent.size(), 4u);
    const bool anEndWentAsAPause = Occurrences(LogText(bobHome), "Received message_pause") > 0;
    const auto sentOrReceived = [](const std::string& status) { return status == "I:8" || status == "I:16"; };
    EXPECT_TRUE(sentOrReceived(sent[1][0]) || anEndWentAsAPause) << sent[1][0];
    for (const auto& row : sent) {
        EXPECT_TRUE(sentOrReceived(row[0]) || row[0] == "I:0") << row[0];
    }
}

// A first start on a display without a server configuration shows the configuration wizard; cancelled, the start
// tells that the network is not configured, in a message box too, and ends with 6. The wizard's pages are driven in
// the dialogs' own tests.
TEST_F(ProgramTest, OnADisplayAStartWithoutServerConfigurationShowsTheConfigurationWizard) {
    XvfbDisplay display(640, 480);
    if (!display.IsRunning()) {
        GTEST_SKIP() << XvfbDisplay::kMissing;
    }
    WindowManagerStandIn manager;
    ASSERT_TRUE(manager.IsOpen());
    const auto shown = [&](const char* title) {
        unsigned long window = 0;
        Eventually(
            [&] {
                manager.Poll();
                return (window = manager.WindowTitled(title)) != 0;
            },
            kSignInLimitMs);
        return window;
    };
    auto program = Run({});
    const unsigned long wizard = shown("Configure OrvanTeam client");
    ASSERT_NE(wizard, 0u);
    manager.Close(wizard);
    const unsigned long box = shown("TALVIK");
    ASSERT_NE(box, 0u);
    manager.Close(box);
    EXPECT_EQ(program->WaitForExit(kExitLimitMs), 6);

    // The installer's step without a network shows the wizard too; cancelled, it saved nothing.
    auto installer = Run({"-msiinstall"});
    const unsigned long again = shown("Configure OrvanTeam client");
    ASSERT_NE(again, 0u);
    manager.Close(again);
    EXPECT_EQ(installer->WaitForExit(kExitLimitMs), 1);
    EXPECT_FALSE(std::filesystem::exists(m_root / "install" / "servers.config"));
}

// A first start on a display, driven through XTest at the places where the window system lays the wizard out: the
// user picks the network, types the configuration server's address as its name and presses Next. The first
// download's answer waits until the waiting page was seen turning, then fails; Back from the failure page finds the
// name as typed, which a second Next downloads, and Finish on the success page lets the start go on and sign in.
TEST_F(ProgramTest, OnADisplayTheWizardDownloadsTheConfigurationTheUserNamesAndTheStartGoesOnToSignIn) {
    using Wizard = WIZARDS::CWizardDownloadConfig;
    const ConfigWizardLook look = LookOfConfigWizard();
    ASSERT_LT(look.animation.left, look.animation.right) << "the copy's waiting page turned";
    for (std::size_t page = 1; page < look.headers.size(); ++page) {
        ASSERT_NE(look.headers[page], look.headers[page - 1]) << "each page is told by its header";
    }
    StartService();
    const std::string config = ReadFileBytes(m_root / "install" / "servers.config");
    std::filesystem::remove(m_root / "install" / "servers.config");
    std::atomic<bool> refusing{true};
    LoopbackHttpServer server([&](const HttpRequestRecord& request) {
        const bool first = request.target == "/download/win-servers.config";
        if (!refusing) {
            return first ? TextReply(config) : TextReply("missing", 404);
        }
        HttpReply reply = TextReply("missing", 404);
        reply.mode = first ? HttpReply::Mode::Hold : HttpReply::Mode::Normal;
        return reply;
    });
    XvfbDisplay display(640, 480);
    if (!display.IsRunning()) {
        GTEST_SKIP() << XvfbDisplay::kMissing;
    }
    WindowManagerStandIn manager;
    ASSERT_TRUE(manager.IsOpen());
    manager.SetRootText("RESOURCE_MANAGER", "Xft.dpi:\t96\n");
    XTestClient user;
    ASSERT_TRUE(user.IsOpen());
    auto program = Run({"--username=alice", "--password=-"}, "a\n");
    DisplayedWindow wizard(manager, user);
    ASSERT_TRUE(wizard.Find(kWizardTitle, kSignInLimitMs));
    ASSERT_EQ(wizard.Size(), std::make_pair(look.width, look.height)) << "laid out as the copy";
    const auto showing = [&](int page) { return wizard.Shows(look.header, look.headers.at(page), kSignInLimitMs); };
    ASSERT_TRUE(showing(Wizard::kSetupPage));
    ASSERT_TRUE(wizard.Until([&] { return manager.FocusWindow() == wizard.Id(); }, kSignInLimitMs));
    // The network's option has the focus at first.
    wizard.Press(XK_space);
    ASSERT_TRUE(wizard.Shows(look.networkLabel, look.labelEnabled, kSignInLimitMs)) << "the name can be typed";
    // The program hands a key to the control that has the focus when the key arrives: what is typed waits until Tab
    // has moved the focus to the name, which the option shows by losing its focus frame.
    wizard.Press(XK_Tab);
    ASSERT_TRUE(wizard.Shows(look.networkOption, look.optionLeft, kSignInLimitMs)) << "the name has the focus";
    wizard.Type(server.Url(""));
    ASSERT_TRUE(wizard.Shows(look.next, look.nextEnabled, kSignInLimitMs)) << "Next is offered for the name";
    wizard.Click(look.next);

    ASSERT_TRUE(server.WaitForRequests(1));
    ASSERT_TRUE(showing(Wizard::kTimerPage));
    // Where the animation turns the page shows its background until the first tick, then one frame after another:
    // a third look there is a frame that followed another.
    std::set<std::vector<std::uint32_t>> turns;
    EXPECT_TRUE(wizard.Until(
        [&] {
            turns.insert(wizard.Pixels(look.animation));
            return turns.size() >= 3;
        },
        kSignInLimitMs))
        << "the waiting page turns while the answer waits";
    EXPECT_EQ(server.RequestCount(), 1u);
    server.ReleaseStalls();
    ASSERT_TRUE(showing(Wizard::kFailurePage));
    EXPECT_EQ(server.RequestCount(), 2u);

    refusing = false;
    wizard.Click(look.back);
    ASSERT_TRUE(showing(Wizard::kSetupPage));
    wizard.Click(look.next);
    ASSERT_TRUE(showing(Wizard::kSuccessPage));
    EXPECT_EQ(server.Requests().at(2).target, "/download/win-servers.config") << "the address was kept as typed";
    EXPECT_EQ(ReadFileBytes(m_root / "install" / "servers.config"), config);
    wizard.Click(look.finish);
    EXPECT_EQ(program->ReadLine(), "Signed in as alice");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(kExitLimitMs), 0);
}

// Where a display exists the program shows its main window, titled, once alice is signed in, with her name, the network
// and the network's display name. Bob runs without one.
// Remote control reaches bob as it does headless; the manager's close leaves the program running and the window
// iconic; a second start makes it normal again and ends with 0; SIGTERM signs out and ends with 0.
TEST_F(ProgramTest, OnADisplayTheMainWindowClosesToIconicComesBackForASecondStartAndEndsOnSigterm) {
    StartService(true);
    auto bob = RunAt(BobHome(), {"--username=bob", "--password=-"}, "b\n");
    ASSERT_TRUE(LogShows("Connected to supernode [", BobHome())) << LogText(BobHome());
    XvfbDisplay display(640, 480);
    if (!display.IsRunning()) {
        GTEST_SKIP() << XvfbDisplay::kMissing;
    }
    WindowManagerStandIn manager;
    ASSERT_TRUE(manager.IsOpen());
    const auto managed = [&](const std::function<bool()>& done) {
        return Eventually(
            [&] {
                manager.Poll();
                return done();
            },
            kSignInLimitMs);
    };
    auto alice = Run({"--username=alice", "--password=-"}, "a\n");
    unsigned long window = 0;
    ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
    ASSERT_TRUE(managed([&] { return (window = manager.WindowTitled("alice - talvik - OrvanTeam Talvik")) != 0; }))
        << LogText();
    EXPECT_EQ(RunForStatus({"--contact=bob", "--channel=0", "--text=hi", "--timeout=20"}), 0);
    EXPECT_TRUE(LogShows("Received text_message", BobHome())) << LogText(BobHome());

    manager.Close(window);
    EXPECT_TRUE(managed([&] { return manager.Iconic(window); }));
    EXPECT_FALSE(alice->HasExited());
    EXPECT_EQ(RunForStatus({}), 0);
    EXPECT_TRUE(managed([&] { return !manager.Iconic(window) && manager.Viewable(window); }));

    alice->Signal(SIGTERM);
    EXPECT_EQ(alice->WaitForExit(kExitLimitMs), 0);
    EXPECT_NE(LogText().find("QueryEndSession has been received, exiting"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("Successfull sign out of sn"), std::string::npos) << LogText();
    bob->Signal(SIGTERM);
    EXPECT_EQ(bob->WaitForExit(kExitLimitMs), 0);
}

}  // namespace
}  // namespace test
