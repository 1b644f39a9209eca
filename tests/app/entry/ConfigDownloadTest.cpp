/*
 * Runs FetchConfig against servers on loopback and checks its three results: the returned text,
 * the addresses it logged and the file it saved. The download asks for win-servers.config first
 * and for servers.config only if that fails. The same string receives the configuration on success
 * and the message for the user on failure. Tried rebuilds the order of attempts from the log, so
 * it depends on the logger's sink being attached in the constructor.
 */
#include "app/entry/ConfigDownload.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "foundation/PathText.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/UserServerConfig.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogSink.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TempFolder.h"

namespace {

using test::HttpReply;
using test::HttpRequestRecord;
using test::TextReply;

// The host within kBase; the secure server is created for this name, so the two must stay the
// same.
constexpr const char* kHost = "acme.biz.test";
constexpr const char* kBase = "https://acme.biz.test/download/";
constexpr const char* kConfig = R"({"network":"acme","login":"login.acme.test:5222"})";

// A configuration server on loopback answering each path with its reply, and 404 for any other.
class ConfigDownloadTest : public ::testing::Test {
protected:
    ConfigDownloadTest() { m_log.AddDevice(m_sink); }

    // The replies are moved into the handler, which the server calls long after this function has
    // returned. Keys are full request paths with their leading slash.
    test::LoopbackHttpServer::Handler Answering(std::map<std::string, HttpReply> replies) {
        return [replies = std::move(replies)](const HttpRequestRecord& request) {
            const auto found = replies.find(request.target);
            return found == replies.end() ? TextReply("missing", 404) : found->second;
        };
    }

    bool Fetch(const std::string& base, std::string& text) {
        return FetchConfig(&m_log, nullptr, base, text, Places());
    }

    // The program folder is passed with a trailing slash; a successful download is expected
    // directly inside it, at Saved().
    ConfigPlaces Places() const { return {foundation::PathToText(m_program.Path()) + L"/", false}; }
    std::filesystem::path Saved() const { return m_program / "servers.config"; }

    // Every configuration file tried, in order.
    std::vector<std::wstring> Tried() const {
        std::vector<std::wstring> addresses;
        // Must match the logged wording exactly, otherwise Tried returns an empty list.
        const std::wstring prefix = L"Acquiring the server configuration from ";
        for (const auto& entry : m_sink->Entries()) {
            if (const auto at = entry.line.find(prefix); at != std::wstring::npos) {
                const std::wstring rest = entry.line.substr(at + prefix.size());
                // Cuts the line ending off the address. With no line ending the search gives npos
                // and substr keeps the whole rest.
                addresses.push_back(rest.substr(0, rest.find_first_of(L"\r\n")));
            }
        }
        return addresses;
    }

    test::IsolatedRoot m_root;
    test::TempFolder m_program;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    CLogger m_log;
};

TEST_F(ConfigDownloadTest, AnHttpsBaseIsTriedOverHttpsAloneAndTheLastFailureIsTold) {
    // No replies are set, so both files answer 404 and the message names the second one.
    test::SecureWebServer server(Answering({}), {kHost});
    std::string text;
    EXPECT_FALSE(Fetch(kBase, text));
    EXPECT_EQ(text,
              "Cannot acquire configuration from https://acme.biz.test/download/servers.config"
              "\nHTTP status code 404");
    EXPECT_EQ(Tried(), (std::vector<std::wstring>{L"https://acme.biz.test/download/win-servers.config",
                                                  L"https://acme.biz.test/download/servers.config"}));
    // Exactly two requests: after both files failed over https, nothing else was asked of this
    // server.
    ASSERT_EQ(server->RequestCount(), 2u);
    EXPECT_EQ(server->Requests()[0].target, "/download/win-servers.config");
    EXPECT_EQ(server->Requests()[1].target, "/download/servers.config");
    EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(ConfigDownloadTest, TheSecondFileIsTakenWhenTheFirstIsMissingAndSavedBesideTheProgram) {
    test::SecureWebServer server(Answering({{"/download/servers.config", TextReply(kConfig)}}), {kHost});
    std::string text;
    ASSERT_TRUE(Fetch(kBase, text)) << text;
    EXPECT_EQ(text, kConfig);
    EXPECT_EQ(test::ReadFileBytes(Saved()), kConfig);
}

TEST_F(ConfigDownloadTest, ABodyThatIsNoUsableConfigurationIsToldAndNothingIsWritten) {
    // 127 bytes and a three-byte character across the 128th: the text shown ends before that character.
    const std::string notJson = std::string(127, 'x') + "\xE2\x82\xAC" + std::string(50, 'y');
    // The message depends on how far the body got. Text that does not parse is shown, cut to a
    // limit; JSON that is no object or has no network name is reported by address. The oversized
    // body would be valid JSON after its spaces, so its size alone rejects it, and that reads as a
    // failed connection.
    const struct {
        const char* name;
        HttpReply reply;
        std::string text;
    } cases[] = {
        {"not JSON", TextReply(notJson), "Failed to acquire valid configuration:\n" + std::string(127, 'x')},
        {"short, not JSON", TextReply("<html>"), "Failed to acquire valid configuration:\n<html>"},
        {"no network", TextReply(R"({"login":"login.acme.test:5222"})"),
         "Failed to acquire valid configuration from https://acme.biz.test/download/servers.config"},
        {"an empty network", TextReply(R"({"network":"","login":"login.acme.test:5222"})"),
         "Failed to acquire valid configuration from https://acme.biz.test/download/servers.config"},
        {"no object", TextReply(R"(["acme"])"),
         "Failed to acquire valid configuration from https://acme.biz.test/download/servers.config"},
        {"above the limit", TextReply(std::string(kConfigSizeLimit + 1, ' ') + kConfig),
         "Cannot connect to https://acme.biz.test/download/servers.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both paths give the same bad reply, so the second file cannot rescue the first, and the
        // message expected is the one for servers.config.
        test::SecureWebServer server(
            Answering({{"/download/win-servers.config", c.reply}, {"/download/servers.config", c.reply}}), {kHost});
        // Clears the saved file so that the check below speaks for this row alone; removing a file
        // that is not there is no error.
        std::filesystem::remove(Saved());
        std::string text;
        EXPECT_FALSE(Fetch(kBase, text));
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(std::filesystem::exists(Saved()));
        // The configuration folder under the isolated root must stay without the file too, not
        // just the program folder.
        EXPECT_FALSE(std::filesystem::exists(m_root / "config" / GetAppShortName() / "servers.config"));
    }
}

TEST_F(ConfigDownloadTest, AnAddressTypedWithHttpIsFetchedAsTypedAndLoggedAsInTheClear) {
    // Only the first file is served, and it is enough: the single address in Tried shows that
    // servers.config was not requested.
    test::LoopbackHttpServer server(Answering({{"/download/win-servers.config", TextReply(kConfig)}}));
    const std::string base = server.Url("/download/");
    std::string text;
    ASSERT_TRUE(Fetch(base, text)) << text;
    EXPECT_EQ(Tried(), std::vector<std::wstring>{Utf8ToWide(base) + L"win-servers.config"});
    EXPECT_EQ(m_sink->Count(L"in the clear"), 1u);
    EXPECT_EQ(test::ReadFileBytes(Saved()), kConfig);
}

TEST_F(ConfigDownloadTest, AServerNobodyAnswersIsTold) {
    // Holds a port that refuses connections for the whole test. Its number is stored in network
    // byte order, hence ntohs below.
    const test::RefusingPort port;
    const std::string base = "https://127.0.0.1:" + std::to_string(ntohs(port.Address().sin_port)) + "/download/";
    std::string text;
    EXPECT_FALSE(Fetch(base, text));
    // As with a 404, the message names the last file tried, but it speaks of connecting because no
    // HTTP status was received.
    EXPECT_EQ(text, "Cannot connect to " + base + "servers.config");
}

}  // namespace
