#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace test {

// Real processes under the sanitizers on a machine that runs the whole suite at once: the limits only bound a
// failure, so they are generous.
constexpr int kExitLimitMs = 180000;
constexpr std::uint32_t kSignInLimitMs = 180000;
// A voice message to a restarted recipient goes first to its old address, and is sent again once that road failed.
constexpr std::uint32_t kResendLimitMs = 180000;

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

    // Starts the local service with alice and bob and names its login server beside the program. A manager talks to
    // contacts without their presence.
    void StartService(bool aliceIsManager = false) {
        WriteFileBytes(m_root / "service.json", ServiceAccounts(aliceIsManager));
        m_service = std::make_unique<ChildProcess>(
            std::vector<std::string>{TALVIK_LOCALSERVICE, (m_root / "service.json").string(), "900"});
        const std::string login = Printed("login");
        Printed("supernode");
        WriteServersConfig(login, Printed("login_key"));
    }
    // Names the service's login server, `login` as "127.0.0.1:PORT", and its key beside the program. The login server
    // plays the profiles service too.
    void WriteServersConfig(const std::string& login, const std::string& key) {
        WriteFileBytes(m_root / "install" / "servers.config", R"({"network":"talvik","login":")" + login +
                                                                  R"(","profiles":")" + login + R"(","login_key":")" +
                                                                  key + R"("})");
    }
    // The service's configuration: alice and bob, who list each other.
    static std::string ServiceAccounts(bool aliceIsManager) {
        return R"({"network": "talvik", "dispatch_account": "dispatch",
            "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"], "manager": )" +
               std::string(aliceIsManager ? "true" : "false") + R"(},
                         {"name": "bob", "password": "b", "contacts": ["alice"]}]})";
    }
    std::string Printed(const std::string& name) {
        const std::string line = m_service->ReadLine();
        return line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : std::string();
    }

    std::unique_ptr<ChildProcess> Run(std::vector<std::string> arguments, const std::string& input = {}) {
        arguments.insert(arguments.begin(), Program());
        return std::make_unique<ChildProcess>(arguments, input, true);
    }
    // The program as another user of the machine runs it: with a home and a runtime folder of its own below `home`,
    // without a display, also while the test has one. `environment` ("NAME=VALUE") goes to it alone.
    std::unique_ptr<ChildProcess> RunAt(const std::filesystem::path& home, std::vector<std::string> arguments,
                                        const std::string& input = {}, std::vector<std::string> environment = {}) {
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        environment.insert(environment.begin(), {"env", "-u", "DISPLAY", "HOME=" + home.string(),
                                                 "XDG_RUNTIME_DIR=" + (home / "run").string()});
        environment.push_back(Program());
        arguments.insert(arguments.begin(), environment.begin(), environment.end());
        return std::make_unique<ChildProcess>(arguments, input, true);
    }
    std::filesystem::path BobHome() const { return m_root / "bob"; }
    // Bob in a home of his own and alice, each started and signed in at a service whose accounts list each other.
    void StartAliceAndBob(std::unique_ptr<ChildProcess>& alice, std::unique_ptr<ChildProcess>& bob) {
        StartService(true);
        bob = RunAt(BobHome(), {"--username=bob", "--password=-"}, "b\n");
        alice = Run({"--username=alice", "--password=-"}, "a\n");
        ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();
        ASSERT_TRUE(LogShows("Connected to supernode [", BobHome())) << LogText(BobHome());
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
    static std::filesystem::path SettingsFolder(const std::filesystem::path& home) {
        return home / ".config" / "OrvanTeam Talvik";
    }
    // A file of UTF-16LE text as UTF-8.
    static std::string Utf16LeFileText(const std::filesystem::path& path) {
        const std::string bytes = ReadFileBytes(path);
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        }
        return WideToUtf8(foundation::Utf16ToWide(units));
    }
    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
            ++count;
        }
        return count;
    }
    // The log of the client whose home is `home`; the fixture's own client by default.
    std::string LogText(const std::filesystem::path& home = {}) const {
        return Utf16LeFileText(SettingsFolder(home.empty() ? m_root / "home" : home) / "log.txt");
    }
    // Whether the log comes to show `text` `times` times within `limitMs` (each start of the client appends to it).
    bool LogShows(const std::string& text, const std::filesystem::path& home = {}, std::size_t times = 1,
                  std::uint32_t limitMs = kSignInLimitMs) const {
        return Eventually([&] { return Occurrences(LogText(home), text) >= times; }, limitMs);
    }
    // One second of a tone as 8 kHz 16-bit mono PCM in a WAV file.
    std::string WriteTone() const {
        std::string samples;
        for (int i = 0; i < 8000; ++i) {
            const std::int16_t value = (i / 9) % 2 != 0 ? 8192 : -8192;
            samples += static_cast<char>(value & 0xFF);
            samples += static_cast<char>((value >> 8) & 0xFF);
        }
        const auto le32 = [](std::uint32_t v) {
            return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                               static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        };
        const std::string format{1, 0, 1, 0};
        const std::string wav = "RIFF" + le32(36 + static_cast<std::uint32_t>(samples.size())) + "WAVEfmt " + le32(16) +
                                format + le32(8000) + le32(16000) + std::string{2, 0, 16, 0} + "data" +
                                le32(static_cast<std::uint32_t>(samples.size())) + samples;
        const auto path = m_root / "tone.wav";
        WriteFileBytes(path, wav);
        return path.string();
    }
    // The rows of `sql` in the history of `user`, whose home is `home`, once its client has ended.
    static std::vector<history_test::Row> HistoryRows(const std::filesystem::path& home, const std::string& user,
                                                      const std::string& sql) {
        sqlite3* database = nullptr;
        const std::string path = (SettingsFolder(home) / (user + "_db")).string();
        if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(database);
            ADD_FAILURE() << "no history at " << path;
            return {};
        }
        auto rows = history_test::Rows(database, sql);
        sqlite3_close(database);
        return rows;
    }

    TempFolder m_root;
    ScopedEnvironment m_home{"HOME", (m_root / "home").c_str()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_root / "run").c_str()};
    ScopedEnvironment m_machine{"XDG_CONFIG_DIRS", (m_root / "machine").c_str()};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", nullptr};
    ScopedEnvironment m_state{"XDG_STATE_HOME", nullptr};
    // Without windows, as on a machine with no display, also where the tests run on a desktop.
    ScopedEnvironment m_display{"DISPLAY", nullptr};
    std::unique_ptr<ChildProcess> m_service;
};

}  // namespace test
