/*
 * Drives the updater from the query for an offer, through the download and signature check of the
 * installer, to the notification of the user. The fixture serves both replies from one local TLS
 * server and swaps in the tests' public key, so an offer signed by Sign() verifies. What an
 * updater learns is kept in the settings' auto-update JSON, which the tests seed, edit and read
 * back, and which a later updater on the same settings picks up. Checks run on the updater's
 * worker under a virtual clock, so a test must wait for that worker before it looks at results.
 */
#include "net/CAutoUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"
#include "tests/support/VirtualTime.h"

using test::HttpReply;
using test::HttpRequestRecord;
using test::TextReply;

namespace {

const std::string kInstaller = "MZ installer of version 2.6";
constexpr const char* kInstallerUrl = "https://files.example/setup.exe";

// Uses the same 1024 bit pair whose public half the fixture installs as the built-in key. Signing
// the same bytes again must give the same text, since a test compares the stored signature with a
// fresh one.
std::string Sign(const std::string& bytes) {
    return test::SharedKeyPair(1024)->Sign(bytes.data(), bytes.size());
}

// A reply of the update service offering `version` of the test's installer.
std::string OfferText(const std::string& version, const std::string& url = kInstallerUrl,
                      const std::string& signature = Sign(kInstaller)) {
    // The parts are pasted in unescaped, so none of them may hold a quote or a backslash.
    return R"({"version":")" + version + R"(","url":")" + url + R"(","signature":")" + signature +
           R"(","note":"Version )" + version + R"( is here"})";
}

// Besides padding, the table fixes how odd parts are read. Text after the digits of a part is
// dropped up to the next dot, so "2.5beta.1" equals "2.5.1". A part without leading digits counts
// as 0, and one too large for 32 bits is held at 4294967295. Parts compare as numbers, which puts
// 2.10 above 2.9.
TEST(Version, MissingTrailingNumbersCountAsZero) {
    const struct {
        const char* left;
        const char* right;
        int order;
    } cases[] = {
        {"2.5.1", "2.5.1", 0}, {"2.5", "2.5.0", 0},
        {"2.5.3", "2.5", 1},   {"2.6", "2.5.9", 1},
        {"2.10", "2.9", 1},    {"2.5", "2.5.0.1", -1},
        {"3", "2.99.99", 1},   {"2.5beta.1", "2.5.1", 0},
        {"x.2", "0.2", 0},     {"99999999999.1", "4294967295.1", 0},
    };
    for (const auto& c : cases) {
        const CVersion left = CVersion::Parse(std::string(c.left));
        const CVersion right = CVersion::Parse(std::string(c.right));
        // Equality is derived from neither side being smaller, so both operators are exercised.
        const int order = left < right ? -1 : (left > right ? 1 : 0);
        EXPECT_EQ(order, c.order) << c.left << " against " << c.right;
    }
    EXPECT_TRUE(CVersion::Parse(std::string()).IsEmpty());
    EXPECT_EQ(CVersion::Parse(std::string("2.5.1")).Format(), "2.5.1");
    EXPECT_EQ(CVersion::Parse(std::string("2.5.1 build 7")).Format(), "2.5.1");
    // A trailing dot opens a part with no digits, which is kept as 0 and therefore printed.
    EXPECT_EQ(CVersion::Parse(std::wstring(L"1.")).Format(), "1.0");
}

// Gives each test its own settings folder, fake client, clock and server. A test sets the replies
// with Serve, builds a CAutoUpdate on m_client and calls RunCheck. The settings outlive the
// updaters, so a second updater in the same test behaves like the next start of the program.
class AutoUpdateTest : public ::testing::Test {
protected:
    AutoUpdateTest() {
        test::ClearProxyEnvironment();
        m_settings->SetLanguage(L"de");
        m_client.SetResult("GetSettings", m_settings);
        UseUpdateUrl("https://update.example/check");
    }

    void UseUpdateUrl(const std::string& url) {
        // Replaces the client's answer to GetServers, so an updater has to ask after this call to
        // see the new url.
        m_client.SetResult("GetServers",
                           std::make_shared<CServers>(m_client.GetLog(), R"({"update":")" + url + R"("})"));
    }

    void Serve(const std::string& reply, HttpReply installer = TextReply(kInstaller)) {
        ServeReply(TextReply(reply), std::move(installer));
    }

    void ServeReply(HttpReply reply, HttpReply installer) {
        // The same lock is taken in Answer, which the server calls for requests that can arrive
        // while a test is changing the replies.
        const std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
        m_installer = std::move(installer);
    }

    HttpReply Answer(const HttpRequestRecord& request) {
        const std::lock_guard lock(m_mutex);
        // A prefix match, because the updater appends its query: "/check?ver=2.5&lng=de".
        if (request.target.starts_with("/check")) {
            return m_reply;
        }
        return request.target == "/setup.exe" ? m_installer : TextReply("", 404);
    }

    // Runs one check on its worker to the end, on virtual time.
    void RunCheck(CAutoUpdate& updater) {
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(updater.StartDownloadThread());
        ASSERT_TRUE(test::RunUntil(
            *m_clock, [&] { return !updater.IsThreadRunning(); }, 600000));
    }

    std::size_t Requests(const std::string& target) {
        std::size_t count = 0;
        for (const HttpRequestRecord& request : m_server->Requests()) {
            // Compares the whole target with its query, so "/check" alone would not count the
            // update queries.
            count += request.target == target ? 1 : 0;
        }
        return count;
    }

    std::size_t Notifications() const { return m_client.Calls("ShowUpdateNotification"); }
    std::wstring LastNotification() const {
        return std::get<0>(m_client.LastArgs<std::wstring>("ShowUpdateNotification"));
    }

    void SetState(const std::string& json) {
        Json::Value state;
        ASSERT_TRUE(plat::ParseJson(json, state));
        // Replaces the whole object instead of merging, so "file", "left" or "skip" from an
        // earlier case cannot leak into the next one.
        m_settings->EditAutoUpdate([&](Json::Value& kept) { kept = state; });
    }

    std::filesystem::path InstallerPath() const {
        return std::filesystem::path(m_settings->GetSettingsFolder()) / "OrvanSetup.exe";
    }

    // The order of the members matters. The root comes first so that it outlives the settings
    // stored under it, m_client precedes m_settings, which takes its log, and the server comes
    // last so that it is destroyed before the mutex and replies its handler uses.
    test::IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    const plat::ScopedResourceOverride m_key{"PUBLIC_KEY", 300, test::SharedKeyPair(1024)->ExportPublicKey(true)};
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings =
        std::make_shared<CUserSettingsWin32>(m_client.GetLog(), L"OrvanTeam", L"OrvanTeam");
    std::mutex m_mutex;
    HttpReply m_reply;
    HttpReply m_installer;
    // Both host names lead to this one server, so Answer tells query and installer apart by path
    // and not by host.
    test::SecureWebServer m_server{[this](const HttpRequestRecord& request) { return Answer(request); },
                                   {"update.example", "files.example"}};
};

// Versions are compared by value for the skip as well: skipping "2.6.0" also suppresses an offered
// "2.6", while skipping "2.5.9" leaves 2.6 on offer.
TEST_F(AutoUpdateTest, OnlyANewerVersionThatIsNotSkippedIsOffered) {
    const struct {
        const char* own;
        const char* offered;
        const char* skip;
        bool offeredToUser;
    } cases[] = {
        {"2.5.1", "2.5.1", "", false},  {"2.5.1", "2.5.0", "", false}, {"2.5", "2.6", "2.6", false},
        {"2.5", "2.6", "2.6.0", false}, {"2.5", "2.6", "2.5.9", true}, {"2.5", "2.5.3", "", true},
        {"2.5", "2.5.0", "", false},    {"2.5.0", "2.5", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " offered " + c.offered + " skipping " + c.skip);
        SetState(std::string(R"({"skip":")") + c.skip + "\"}");
        Serve(OfferText(c.offered));
        // Client and server keep counting through the whole loop, so each case is judged by the
        // difference from here.
        const std::size_t notified = Notifications();
        const std::size_t downloads = Requests("/setup.exe");
        CAutoUpdate updater(&m_client, CVersion::Parse(std::string(c.own)));

        RunCheck(updater);

        EXPECT_EQ(Notifications() - notified, c.offeredToUser ? 1u : 0u);
        EXPECT_EQ(Requests("/setup.exe") - downloads, c.offeredToUser ? 1u : 0u);
        // For a version that is not offered the state was reset and nothing was downloaded, so
        // there is no installer to verify.
        EXPECT_EQ(updater.VerifyInstaller(), c.offeredToUser);
    }
}

TEST_F(AutoUpdateTest, DownloadsAndVerifiesTheInstallerAndOffersItAgainFromDisk) {
    Serve(OfferText("2.6"));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

    RunCheck(updater);

    ASSERT_EQ(Notifications(), 1u);
    EXPECT_EQ(LastNotification(), L"Version 2.6 is here");
    // The query carries the updater's own version and the language the fixture set, not the
    // version on offer.
    EXPECT_EQ(m_server->Requests().at(0).target, "/check?ver=2.5&lng=de");
    EXPECT_EQ(test::ReadFileBytes(InstallerPath()), kInstaller);
    EXPECT_EQ(test::FileMode(InstallerPath()), 0600u);
    const Json::Value state = m_settings->GetAutoUpdate();
    EXPECT_EQ(state["file"].asString(), InstallerPath().string());
    EXPECT_EQ(state["version"].asString(), "2.6");
    // The signature is stored next to the file's path, which lets a later start verify the
    // installer again without the service.
    EXPECT_EQ(state["signature"].asString(), Sign(kInstaller));
    EXPECT_TRUE(updater.VerifyInstaller());
    EXPECT_FALSE(updater.NeedsDownload());

    // The next start finds the verified installer and offers it without asking the service.
    const std::size_t requests = m_server->RequestCount();
    // A new updater that shares only the settings and the disk with the first one.
    CAutoUpdate next(&m_client, CVersion::Parse(std::string("2.5")));
    RunCheck(next);
    EXPECT_EQ(Notifications(), 2u);
    EXPECT_EQ(m_server->RequestCount(), requests);

    // It cannot be installed here: that is said, and nothing is started or forgotten.
    EXPECT_FALSE(next.RunInstaller(true));
    EXPECT_EQ(m_client.Log().Count(L"installing it is not supported here"), 1u);
    EXPECT_TRUE(next.VerifyInstaller());
    EXPECT_FALSE(next.IsThreadRunning());
}

TEST_F(AutoUpdateTest, AnInstallerWhoseSignatureFailsIsNeverOffered) {
    const struct {
        const char* name;
        std::string signature;
    } cases[] = {
        {"signed other bytes", Sign(kInstaller + "!")},
        {"not base64", "@@@@@@@@"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets what the previous case stored, so each bad signature meets an updater with no
        // history.
        SetState("{}");
        Serve(OfferText("2.6", kInstallerUrl, c.signature));
        CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

        RunCheck(updater);

        EXPECT_EQ(Notifications(), 0u);
        EXPECT_FALSE(updater.VerifyInstaller());
        EXPECT_FALSE(updater.RunInstaller(true));
        // The installer is refused before the point where the unsupported platform would be
        // reported, so verification comes first.
        EXPECT_EQ(m_client.Log().Count(L"not supported"), 0u);
    }
}

TEST_F(AutoUpdateTest, WithoutTheBuiltInKeyNothingVerifies) {
    // Overrides the fixture's key for this test with the public half of another pair. The offer is
    // still signed with the 1024 bit key, so the download takes place but its signature cannot
    // match.
    const plat::ScopedResourceOverride otherKey("PUBLIC_KEY", 300, test::SharedKeyPair(2048)->ExportPublicKey(true));
    Serve(OfferText("2.6"));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

    RunCheck(updater);

    EXPECT_EQ(Requests("/setup.exe"), 1u);
    EXPECT_EQ(Notifications(), 0u);
    EXPECT_FALSE(updater.VerifyInstaller());
}

TEST_F(AutoUpdateTest, NotifyOnlyModeNotifiesFirstAndDownloadsOnRequest) {
    // Mode 1 notifies without downloading; the other tests that leave the mode alone get the
    // download first.
    m_settings->SetAutoUpdateMode(1);
    Serve(OfferText("2.6"));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

    RunCheck(updater);

    EXPECT_EQ(Notifications(), 1u);
    EXPECT_EQ(Requests("/setup.exe"), 0u);
    EXPECT_TRUE(updater.NeedsDownload());
    EXPECT_FALSE(updater.IsDownloadForced());

    // With no installer on disk the call returns false and sets the worker going again, this time
    // with the download forced. The second notification below comes from that run, once the file
    // is there.
    EXPECT_FALSE(updater.RunInstaller(true));
    EXPECT_TRUE(updater.IsDownloadForced());
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return !updater.IsThreadRunning(); }, 600000));

    EXPECT_EQ(Requests("/setup.exe"), 1u);
    EXPECT_EQ(Notifications(), 2u);
    EXPECT_TRUE(updater.VerifyInstaller());
    EXPECT_FALSE(updater.NeedsDownload());
}

TEST_F(AutoUpdateTest, ASecureQueryNeverLeadsToAPlainDownload) {
    test::LoopbackHttpServer plain([](const HttpRequestRecord&) { return TextReply(kInstaller); });
    plat::ScopedHttpRoutes routes;
    // Maps port 80 of the plain host to the local server, so an attempt to fetch over http would
    // be counted there and not just fail to connect.
    routes.Add("plain.example", plat::INTERNET_DEFAULT_HTTP_PORT, "127.0.0.1", plain.Port());
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"an http url", "http://plain.example/setup.exe"},
        {"an http url in capitals", "HTTP://plain.example/setup.exe"},
        {"a redirect to http", "https://files.example/moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServeReply(TextReply(OfferText("2.6", c.url)), test::RedirectReply("http://plain.example/setup.exe"));
        CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

        RunCheck(updater);

        EXPECT_EQ(Notifications(), 0u);
        EXPECT_EQ(plain.RequestCount(), 0u);
        EXPECT_FALSE(updater.VerifyInstaller());
        // An offer that is turned down must not leave a file path in the state, or a later start
        // would look for an installer that was never fetched.
        EXPECT_FALSE(m_settings->GetAutoUpdate().isMember("file"));
    }
}

TEST_F(AutoUpdateTest, AChangedSignatureOrVersionMakesTheInstallerCompleteAgain) {
    const std::string signature = Sign(kInstaller);
    const struct {
        const char* name;
        std::string offer;
        bool leftKept;
    } cases[] = {
        {"same offer", OfferText("2.6"), true},
        {"new version", OfferText("2.7"), false},
        {"new signature", OfferText("2.6", kInstallerUrl, Sign("other")), false},
    };
    // Notify-only mode keeps the updater from downloading, which would change the state the test
    // is looking at.
    m_settings->SetAutoUpdateMode(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds a partly loaded 2.6 with "left" at 3. Offering 2.6 with the same signature keeps
        // "left"; offering 2.7, or 2.6 with another signature, removes it, since the remainder
        // then no longer describes the offered file.
        SetState(R"({"version":"2.6","signature":")" + signature + R"(","left":3})");
        Serve(c.offer);
        CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

        RunCheck(updater);

        EXPECT_EQ(m_settings->GetAutoUpdate().isMember("left"), c.leftKept);
    }
}

TEST_F(AutoUpdateTest, AnIncompleteInstallerOrOneOfAnotherPathIsNotVerified) {
    Serve(OfferText("2.6"));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));
    RunCheck(updater);
    ASSERT_TRUE(updater.VerifyInstaller());
    // A snapshot of the good state, put back below so that each step spoils just one thing.
    const Json::Value verified = m_settings->GetAutoUpdate();

    // The file itself is untouched and still matches its signature; "left" alone marks it as
    // incomplete.
    m_settings->EditAutoUpdate([](Json::Value& state) { state["left"] = 1; });
    EXPECT_FALSE(updater.VerifyInstaller());

    // A copy of the signed installer elsewhere is never read, nor deleted by the next download.
    test::TempFolder elsewhere;
    const std::filesystem::path other = elsewhere / "OrvanSetup.exe";
    std::filesystem::copy_file(InstallerPath(), other);
    // Gives the copy the same owner-only mode as the real installer, so the path is the one
    // difference left.
    std::filesystem::permissions(other, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    m_settings->EditAutoUpdate([&](Json::Value& state) {
        state = verified;
        state["file"] = other.string();
    });
    EXPECT_FALSE(updater.VerifyInstaller());
    // A newer version makes the updater load again while the state still names the foreign path,
    // which is when a careless cleanup would remove that file.
    Serve(OfferText("2.7"));
    RunCheck(updater);
    EXPECT_TRUE(std::filesystem::exists(other));

    // An installer that was made a link is not followed.
    m_settings->EditAutoUpdate([&](Json::Value& state) { state = verified; });
    std::filesystem::remove(InstallerPath());
    // The link leads to bytes that match the stored signature, so the refusal comes from the link
    // and not from the content.
    std::filesystem::create_symlink(other, InstallerPath());
    EXPECT_FALSE(updater.VerifyInstaller());
}

TEST_F(AutoUpdateTest, SkippingTakesTheOfferedVersion) {
    m_settings->SetAutoUpdateMode(1);
    Serve(OfferText("2.6"));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));
    RunCheck(updater);
    ASSERT_EQ(Notifications(), 1u);

    updater.SkipOfferedVersion();
    // The same 2.6 is still on offer, but the stored skip now holds it back and the count stays at
    // one.
    RunCheck(updater);

    EXPECT_EQ(m_settings->GetAutoUpdate()["skip"].asString(), "2.6");
    EXPECT_EQ(Notifications(), 1u);
}

TEST_F(AutoUpdateTest, StopEndsAStalledDownloadAndJoinsTheWorker) {
    HttpReply stalled = TextReply(OfferText("2.6"));
    // It is the answer to the query that stalls, not the installer, so the worker is held before
    // it has an offer to act on.
    stalled.mode = HttpReply::Mode::Stall;
    ServeReply(stalled, TextReply(kInstaller));
    CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));
    ASSERT_TRUE(updater.StartDownloadThread());
    // Stopping before the request has arrived would test an idle worker and not a blocked one.
    ASSERT_TRUE(m_server->WaitForRequests(1));

    updater.StopThread();

    EXPECT_FALSE(updater.IsThreadRunning());
    EXPECT_EQ(Notifications(), 0u);
    EXPECT_FALSE(m_settings->GetAutoUpdate().isMember("file"));
    // Lets go of the held reply so that the server can shut down.
    m_server->ReleaseStalls();
}

TEST_F(AutoUpdateTest, RepliesThatAreNoOfferEndTheCheckQuietly) {
    const char* replies[] = {
        "",
        "not json",
        "{}",
        "[]",
        R"({"version":"2.6"})",
        R"({"url":"https://files.example/setup.exe"})",
        R"({"version":2.6,"url":"https://files.example/setup.exe"})",
        R"({"version":"2.6","url":["https://files.example/setup.exe"]})",
        R"({"version":"","url":"https://files.example/setup.exe"})",
    };
    // Version and url must both be present as strings, and the version must not be empty: the
    // number 2.6 and a url inside an array are turned down. The totals stay at zero over the whole
    // loop.
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        Serve(reply);
        CAutoUpdate updater(&m_client, CVersion::Parse(std::string("2.5")));

        RunCheck(updater);

        EXPECT_EQ(Notifications(), 0u);
        EXPECT_EQ(Requests("/setup.exe"), 0u);
    }
}

}  // namespace
