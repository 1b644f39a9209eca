/*
 * Checks how a list of login servers is found and then walked. Text between two "#MBMB#" markers
 * is split at "#" into tokens, which become BackupHole entries that the locator steps through with
 * Rewind, HasCurrent, GetCurrent and Next. The page tests give the locator URLs on a loopback HTTP
 * server plus a built-in text, and tell from the resulting logins and the server's request count
 * which source was used. The fixture switches the business edition on, which changes the URLs
 * asked for, so a test of the plain URLs has to switch it off before it builds its locator.
 */
#include "net/CServerPageLocator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/ProcessFlags.h"
#include "tests/net/TestProxySettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

using test::HttpRequestRecord;
using test::LoopbackHttpServer;
using test::TextReply;

namespace {

// Widens char by char, which is correct for ASCII text such as the loopback URLs but would garble
// multi-byte UTF-8.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// HasCurrent has to come before the first GetCurrent, because it starts the search when no entries
// are held yet. Next then reports whether there is another entry to read.
std::vector<std::wstring> Logins(CServerPageLocator& locator) {
    std::vector<std::wstring> logins;
    locator.Rewind();
    for (bool at = locator.HasCurrent(); at; at = locator.Next()) {
        logins.push_back(locator.GetCurrent().login);
    }
    return logins;
}

class CServerPageLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Proxy variables in the environment could otherwise draw the loopback requests away from
        // the test server.
        test::ClearProxyEnvironment();
        SetBusinessEdition(true);
    }
    // The edition is a process-wide flag, so it is put back for the tests that follow.
    void TearDown() override { SetBusinessEdition(false); }

    // Settings whose pages are `paths` on `server` and whose built-in text is `builtIn`.
    static ServerDiscoverySettings PagesOn(const LoopbackHttpServer& server, const std::vector<std::string>& paths,
                                           const std::wstring& builtIn) {
        ServerDiscoverySettings settings;
        for (const auto& path : paths) {
            settings.pages.push_back(Wide(server.Url(path)));
        }
        settings.builtInText = builtIn;
        return settings;
    }

    // A server with a page for each target, and 404 for any other.
    static LoopbackHttpServer::Handler Pages(std::map<std::string, std::string> pages) {
        // The map is captured by value, so the handler stays usable after the argument of Pages is
        // gone.
        return [pages](const HttpRequestRecord& request) {
            const auto found = pages.find(request.target);
            return found == pages.end() ? TextReply("no page", 404) : TextReply(found->second);
        };
    }

    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
};

TEST_F(CServerPageLocatorTest, TokenListsOfWellFormedAndMalformedPages) {
    const struct {
        const char* name;
        std::wstring text;
        std::vector<BackupHole> entries;
    } cases[] = {
        {"two logins and a profiles host",
         L"#MBMB#w10-0-0-1:5222#w10-0-0-2:5222#pp-example-net#MBMB#",
         {{L"10.0.0.1:5222", L"p.example.net", L"", L"", L""}, {L"10.0.0.2:5222", L"p.example.net", L"", L"", L""}}},
        {"every letter, in any order",
         L"<html><body>#MBMB#cC#ss-h#tt-h#pp-h#wl-h:1#MBMB#</body></html>",
         {{L"l.h:1", L"p.h", L"t.h", L"s.h", L"C"}}},
        {"trailing separator", L"#MBMB#wa:1#pb#MBMB#", {{L"a:1", L"b", L"", L"", L""}}},
        {"trailing separator added", L"#MBMB#wa:1#pb##MBMB#", {{L"a:1", L"b", L"", L"", L""}}},
        {"doubled separators", L"#MBMB##wa:1##pb###MBMB#", {{L"a:1", L"b", L"", L"", L""}}},
        {"second p wins for every entry",
         L"#MBMB#pfirst#wa:1#psecond#wb:2#MBMB#",
         {{L"a:1", L"second", L"", L"", L""}, {L"b:2", L"second", L"", L"", L""}}},
        {"tokens outside the markers are not read",
         L"wx:9#MBMB#wa:1#MBMB#wy:8#MBMB#wz:7",
         {{L"a:1", L"", L"", L"", L""}}},
        {"only l tokens", L"#MBMB#l1-2-3-4:5#l5-6-7-8:9#pp#MBMB#", {}},
        {"unknown letters only", L"#MBMB#xa#yb#MBMB#", {}},
        {"empty values are ignored", L"#MBMB#w#p#wa:1#MBMB#", {{L"a:1", L"", L"", L"", L""}}},
        {"no login address", L"#MBMB#pp-h#tt-h#MBMB#", {}},
        {"empty list", L"#MBMB##MBMB#", {}},
        {"single marker", L"#MBMB#wa:1#pb", {}},
        {"no marker", L"wa:1#pb", {}},
        {"marker in other case", L"#mbmb#wa:1#mbmb#", {}},
        {"empty text", L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CServerPageLocator locator(&m_client);

        // Success means at least one login was found; a list with just p and t tokens counts as a
        // failure.
        EXPECT_EQ(locator.ParseText(c.text), !c.entries.empty());

        std::vector<BackupHole> entries;
        // The locator has no fallback here, so the entry past the end has an empty login and stops
        // the loop. HasCurrent is avoided because it could start a search in the cases without
        // entries.
        for (locator.Rewind(); locator.GetCurrent().login != L""; locator.Next()) {
            entries.push_back(locator.GetCurrent());
        }
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(CServerPageLocatorTest, FirstPageThatYieldsEntriesEndsTheSearch) {
    LoopbackHttpServer server(Pages({{"/onew", "#MBMB#wa:1#MBMB#"}, {"/twow", "#MBMB#wb:2#MBMB#"}}));
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one", "/two"}, L"#MBMB#wbuilt:3#MBMB#"));

    EXPECT_EQ(Logins(locator), (std::vector<std::wstring>{L"a:1"}));
    // The business edition asks for every page with "w" appended.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/onew");
}

TEST_F(CServerPageLocatorTest, SecondPageServesWhenTheFirstYieldsNothing) {
    // There is no page for "/onew", so the first request gets a 404 and the search moves on.
    LoopbackHttpServer server(Pages({{"/twow", "#MBMB#wb:2#wc:3#MBMB#"}}));
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one", "/two"}, L"#MBMB#wbuilt:3#MBMB#"));

    EXPECT_EQ(Logins(locator), (std::vector<std::wstring>{L"b:2", L"c:3"}));
}

TEST_F(CServerPageLocatorTest, OtherEditionsFetchThePagesAsTheyAre) {
    LoopbackHttpServer server(Pages({{"/one", "#MBMB#wa:1#MBMB#"}}));
    // Just "/one" has a page, so a request with the "w" still appended would get a 404 and leave
    // the list empty.
    SetBusinessEdition(false);
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one", "/two"}, L""));

    EXPECT_EQ(Logins(locator), (std::vector<std::wstring>{L"a:1"}));
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(CServerPageLocatorTest, BuiltInTextServesWhenNoPageYieldsEntries) {
    // Both pages are delivered with success, yet neither holds a w token. It is the entries that
    // decide whether the search goes on, not the HTTP status.
    LoopbackHttpServer server(Pages({{"/onew", "<html>no tokens</html>"}, {"/twow", "#MBMB#l1-2-3-4:5#MBMB#"}}));
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one", "/two"}, L"#MBMB#wbuilt-in:443#MBMB#"));

    EXPECT_EQ(Logins(locator), (std::vector<std::wstring>{L"built.in:443"}));
}

TEST_F(CServerPageLocatorTest, SearchRunsOnceAfterItSucceeded) {
    LoopbackHttpServer server(Pages({{"/onew", "#MBMB#wa:1#wb:2#MBMB#"}}));
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one"}, L""));

    ASSERT_TRUE(locator.HasCurrent());
    // Taken after the first HasCurrent, which did the search, so an unchanged count at the end
    // shows that running off the list does not search again.
    const std::size_t requests = server.RequestCount();
    EXPECT_TRUE(locator.Next());
    EXPECT_FALSE(locator.Next());
    EXPECT_FALSE(locator.HasCurrent());

    EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(CServerPageLocatorTest, PastTheLastEntryTheDefaultEntryIsCurrentUntilRewound) {
    LoopbackHttpServer server(Pages({{"/onew", "#MBMB#wa:1#MBMB#"}}));
    const BackupHole fallback{L"configured:443", L"profiles", L"trends", L"search", L""};
    CServerPageLocator locator(&m_client, fallback, PagesOn(server, {"/one"}, L""));

    ASSERT_TRUE(locator.HasCurrent());
    EXPECT_EQ(locator.GetCurrent().login, L"a:1");
    EXPECT_FALSE(locator.Next());
    // A further step past the end changes nothing, and GetCurrent still returns a usable entry
    // there.
    EXPECT_FALSE(locator.Next());
    EXPECT_EQ(locator.GetCurrent(), fallback);

    locator.Rewind();
    EXPECT_TRUE(locator.HasCurrent());
    EXPECT_EQ(locator.GetCurrent().login, L"a:1");
}

TEST_F(CServerPageLocatorTest, NothingFoundAnywhereLeavesTheDefaultAndSearchesAgainNextTime) {
    LoopbackHttpServer server(Pages({}));
    const BackupHole fallback{L"configured:443", L"", L"", L"", L""};
    // The built-in text has a p token but no login, so it yields no entry either.
    CServerPageLocator locator(&m_client, fallback, PagesOn(server, {"/one", "/two"}, L"#MBMB#pnothing#MBMB#"));

    EXPECT_FALSE(locator.HasCurrent());
    EXPECT_EQ(locator.GetCurrent(), fallback);
    const std::size_t requests = server.RequestCount();
    EXPECT_GT(requests, 0u);

    // An empty result is not kept, unlike a successful one, so asking again goes back to the
    // pages.
    EXPECT_FALSE(locator.HasCurrent());
    EXPECT_GT(server.RequestCount(), requests);
}

TEST_F(CServerPageLocatorTest, PageTheDataDownloadCannotFetchIsTakenAsText) {
    LoopbackHttpServer server(Pages({{"/onew", "#MBMB#wtext:1#MBMB#"}}));
    // The user's proxy cannot be reached; the text download goes with the system's settings.
    m_client.SetResult("GetSettings", test::ProxySettings("127.0.0.1:1", false));
    CServerPageLocator locator(&m_client, {}, PagesOn(server, {"/one"}, L""));

    EXPECT_EQ(Logins(locator), (std::vector<std::wstring>{L"text:1"}));
    // One request in total shows that the data download failed before it reached the server.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(CServerPageLocatorTest, CreationTimeIsNow) {
    // Readings before and after bracket the creation time, so a second that ticks over in between
    // does no harm.
    const std::int64_t before = GetUnixTime();
    CServerPageLocator locator(&m_client);
    EXPECT_GE(locator.GetCreationTime(), before);
    EXPECT_LE(locator.GetCreationTime(), GetUnixTime());
}

}  // namespace
