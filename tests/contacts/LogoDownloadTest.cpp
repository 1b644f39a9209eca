/*
 * Covers fetching logos over HTTPS into the picture cache, and the cases in which nothing may be
 * fetched. The fixture joins a manager to a real cache, a server configuration, a serial runner
 * and an executor, so a download goes from DownloadLogo through the runner to a loopback server,
 * and ends in the cache and a RefreshContactViews call. Refused or needless downloads are
 * recognised by the dispatcher not being asked for and the servers seeing no connection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CCachedImage.h"
#include "contacts/CCrosslinkManager.h"
#include "contacts/CImageCache.h"
#include "contacts/LogoKey.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/HexMd5.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CServers.h"
#include "platform/inet/WinInet.h"
#include "tests/support/ChangeSignal.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;

using test::HttpRequestRecord;
using test::LoopbackHttpServer;

std::wstring Wide(const std::string& text) {
    return Utf8ToWide(text);
}

TEST(LogoKey, IsTheMd5OfTheLowerCasedUrlInUtf16LittleEndian) {
    // "https://a/Ä" and U+1F600, which UTF-16 writes as the surrogates D83D DE00.
    std::string bytes;
    for (const char c : std::string("https://a/")) {
        bytes += {c, '\0'};
    }
    // Lower-case ä is 00E4, stored low byte first as E4 00; D83D becomes 3D D8 and DE00 becomes 00
    // DE. The length 6 must be given, because the text contains zero bytes that would otherwise
    // end it.
    bytes += std::string("\xE4\x00\x3D\xD8\x00\xDE", 6);
    const std::string expected = Md5Hex(bytes.data(), bytes.size());

    EXPECT_EQ(BUDDY_::LogoKey(L"https://a/\u00e4\U0001F600"), expected);
    EXPECT_EQ(BUDDY_::LogoKey(L"HTTPS://A/\u00c4\U0001F600"), expected);
    EXPECT_NE(BUDDY_::LogoKey(L"https://a/\u00e4"), expected);
}

// A manager whose client gives a picture cache in a settings folder of its own, a server configuration whose only
// logo host is 127.0.0.1, and a serial runner on an executor; https trusts the tests' authority.
class LogoDownloadTest : public ::testing::Test {
protected:
    LogoDownloadTest() {
        test::ClearProxyEnvironment();
        fs::permissions(m_settings.Path(), fs::perms::owner_all);
        m_cache = std::make_shared<CImageCache>(foundation::PathToText(m_settings.Path()));
        ServiceHostSettings hosts = net::DefaultServiceHostSettings();
        hosts.logoHosts = {"127.0.0.1"};
        m_client.SetResult("GetImageCache", m_cache);
        m_client.SetResult("GetServers", std::make_shared<CServers>(m_client.GetLog(), std::string("{}"), hosts));
        m_client.SetResult("GetSerialDispatcher", m_runner);
        // The count is raised before the signal, so a woken waiter finds the new value. It is
        // atomic because the download may finish on an executor thread while the test thread reads
        // it.
        m_client.On("RefreshContactViews", [this] {
            ++m_refreshes;
            m_refreshed.Changed();
        });
        test::TestCertificateAuthority::Trusted().WritePem(m_root / "ca.pem");
        plat::SetHttpsCaFile((m_root / "ca.pem").string());
        m_executor.Post(m_runner);
        m_executor.Start();
    }

    // The executor is stopped in the destructor body, while the members still exist: the refresh
    // handler captures this and touches the counter and the signal. The certificate file is set
    // through a free function, so the setting would otherwise outlast the fixture.
    ~LogoDownloadTest() override {
        m_runner->SetExiting();
        m_executor.Stop(true);
        plat::SetHttpsCaFile("");
    }

    static test::TlsIdentity Identity() { return test::TestCertificateAuthority::Trusted().IssueFor({"IP:127.0.0.1"}); }

    test::IsolatedRoot m_root;
    test::TempFolder m_settings;
    // Must stay above m_executor and m_manager, whose initialisers use it; destruction in reverse
    // order then releases both before the client goes.
    test::RecordingClient m_client;
    std::shared_ptr<CImageCache> m_cache;
    std::shared_ptr<CNetworkSerialDispatcher> m_runner = std::make_shared<CNetworkSerialDispatcher>();
    ASYNC::CAsyncExecutor m_executor{m_client.GetLog()};
    std::shared_ptr<CCrosslinkManager> m_manager = std::make_shared<CCrosslinkManager>(&m_client);
    std::atomic<int> m_refreshes{0};
    test::ChangeSignal m_refreshed;
    const std::string m_png = test::EncodePng(4, 3, std::vector<std::uint32_t>(12, 0xFF00FF00));
};

TEST_F(LogoDownloadTest, ALogoServedOverHttpsIsStoredUnderItsKeyAndTheViewsRedraw) {
    LoopbackHttpServer server([this](const HttpRequestRecord&) { return test::TextReply(m_png); }, Identity());
    const std::wstring url = Wide(server.Url("/Logos/Acme.PNG"));

    m_manager->DownloadLogo(url);

    // The download runs on the executor, so the cache may be read once the refresh has been
    // reported, not right after DownloadLogo returns.
    ASSERT_TRUE(m_refreshed.WaitUntil([this] { return m_refreshes > 0; }));
    EXPECT_EQ(server.RequestCount(), 1u);
    const std::string key = BUDDY_::LogoKey(url);
    const auto logo = m_cache->Get(key);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->IsValid());
    EXPECT_EQ(logo->GetImage().GetWidth(), 4);
    EXPECT_TRUE(fs::exists(m_settings / "Temp" / (key + ".tmb")));
    // Another letter case of the same URL finds it cached.
    m_manager->DownloadLogo(Wide(server.Url("/logos/acme.png")));
    // Still one: the key is made from the lower-cased URL, so the second call hits the cache and
    // queues nothing.
    EXPECT_EQ(m_client.Calls("GetSerialDispatcher"), 1u);
}

TEST_F(LogoDownloadTest, ACachedLogoStartsNoDownload) {
    LoopbackHttpServer server([this](const HttpRequestRecord&) { return test::TextReply(m_png); }, Identity());
    const std::wstring url = Wide(server.Url("/logo.png"));
    m_cache->Put(BUDDY_::LogoKey(url), {reinterpret_cast<const std::uint8_t*>(m_png.data()), m_png.size()}, 1);

    m_manager->DownloadLogo(url);
    m_manager->DownloadLogo(L"");

    // No wait is needed to prove the absence: without a dispatcher there is no runner to hand a
    // download to. The empty URL is covered by the same two counts.
    EXPECT_EQ(m_client.Calls("GetSerialDispatcher"), 0u);
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(LogoDownloadTest, UrlsOfOtherSchemesOrHostsAreLoggedOnceAndNeverRequested) {
    LoopbackHttpServer plain([this](const HttpRequestRecord&) { return test::TextReply(m_png); });
    LoopbackHttpServer secure([this](const HttpRequestRecord&) { return test::TextReply(m_png); }, Identity());
    const std::string port = std::to_string(secure.Port());
    // In order: plain HTTP, a host that is not listed although it is the same machine, a listed
    // address that is merely the user part before the @ while the host is localhost, a foreign
    // scheme, and no scheme at all. Each is asked for twice, so five log lines for ten calls show
    // one line per URL.
    const std::wstring urls[] = {
        Wide(plain.Url("/logo.png")),
        Wide("https://localhost:" + port + "/logo.png"),
        Wide("https://127.0.0.1@localhost:" + port + "/logo.png"),
        Wide("ftp://127.0.0.1:" + port + "/logo.png"),
        L"logo.png",
    };
    for (const std::wstring& url : urls) {
        m_manager->DownloadLogo(url);
        m_manager->DownloadLogo(url);
    }
    EXPECT_EQ(m_client.Log().Count(L"Logo not downloaded"), std::size(urls));
    EXPECT_EQ(m_client.Calls("GetSerialDispatcher"), 0u);
    EXPECT_EQ(plain.ConnectionCount(), 0u);
    EXPECT_EQ(secure.ConnectionCount(), 0u);
}

}  // namespace
