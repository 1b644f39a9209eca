#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>

#include "commands/CNetworkReadPicture.h"
#include "commands/PictureHosts.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/service/PictureServer.h"

namespace {

using Picture = test::PictureServer::Picture;

// A loopback address of this process's own, so that picture servers of test programs run side by side stand apart
// and no other host of the service shares it.
std::uint32_t OwnLoopbackHost() {
    return (127u << 24) | (static_cast<std::uint32_t>(::getpid() % 250 + 2) << 8) | 7u;
}

std::string HostText(std::uint32_t host) {
    return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 255) + "." +
           std::to_string((host >> 8) & 255) + "." + std::to_string(host & 255);
}

// Downloads from picture servers on a loopback address that the settings name as a picture host.
class PictureDownloadTest : public test::CommandTest {
protected:
    PictureDownloadTest() {
        m_settings->SetPictureHosts({Utf8ToWide(HostText(m_host))});
        m_client.SetResult("GetSettings", m_settings);
        m_server.SetPicture("p1", Picture{"image/jpeg", "JPEG bytes"});
    }

    std::shared_ptr<CNetworkReadPicture> Read(const std::string& type, bool thumbnail, const std::string& id = "p1",
                                              const std::string& server = {}) {
        return std::make_shared<CNetworkReadPicture>(&m_client, server.empty() ? m_server.Address() : server, id, type,
                                                     thumbnail, m_services, Record());
    }
    int RunRead(const std::shared_ptr<CNetworkReadPicture>& job) {
        Post(job);
        EXPECT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        return job->GetResult();
    }
    static std::string DataOf(const CNetworkReadPicture& job) {
        return job.GetData() ? std::string(job.GetData()->begin(), job.GetData()->end()) : std::string();
    }
    std::size_t Downloads(test::PictureServer& server) {
        std::size_t count = 0;
        for (const auto& message : server.Host().Received()) {
            count += test::CommandOf(message).starts_with("download_image") ? 1 : 0;
        }
        return count;
    }

    const std::uint32_t m_host = OwnLoopbackHost();
    const std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    commands::Services m_services;
    test::PictureServer m_server{m_config, m_host};
};

TEST_F(PictureDownloadTest, TheAddressListTriesTheOtherPicturePortsOfTheSameHost) {
    const struct {
        std::string server;
        std::deque<std::string> list;
    } cases[] = {
        {"h:443", {"h:443", "h:28225", "h:110", "h:1080"}},
        {"h:5000", {"h:5000", "h:28225", "h:443", "h:110", "h:1080"}},
        {"h:28225", {"h:28225", "h:443", "h:110", "h:1080"}},
        {"h", {"h"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNetworkReadPicture::AddressList(c.server), c.list);
    }
}

TEST_F(PictureDownloadTest, EveryBodyIsWrittenMemberByMember) {
    EXPECT_EQ(Read("image/jpeg", true, "a\"/b")->GetBody(),
              R"({"command":"download_image_thumb","id":"a\"\/b","wait":false})");
    EXPECT_EQ(Read("image/jpeg", false)->GetBody(), R"({"command":"download_image","id":"p1","wait":true})");
}

TEST_F(PictureDownloadTest, OnlyAPictureOfTheExpectedContentTypeIsKept) {
    const struct {
        const char* name;
        Picture picture;
        std::string reply;
        int code;
        std::string data;
        const wchar_t* line;
    } cases[] = {
        {"picture", {"image/jpeg", "JPEG bytes"}, "", 0, "JPEG bytes", nullptr},
        {"other type", {"image/png", "PNG bytes"}, "", 1, "", L"Unexpected CT 'image/png' on downloading p1 from "},
        {"empty", {"image/jpeg", ""}, "", 1, "", nullptr},
        {"no object", {}, R"(["error"])", 7, "", nullptr},
        {"no JSON", {}, "this is no JSON", 7, "", nullptr},
        {"no error text", {}, R"({"status":"ok"})", 1, "", L"Unexpected CT 'json' on downloading p1 from "},
        {"an error", {}, R"({"error":"denied"})", 22, "", L"Error 'denied' downloading p1 from "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetPicture("p1", c.picture);
        if (!c.reply.empty()) {
            m_server.SetReply("download_image_thumb", c.reply);
        }
        const std::size_t lines = c.line ? Logged(c.line) : 0;
        auto job = Read("image/jpeg", true);
        EXPECT_EQ(RunRead(job), c.code);
        EXPECT_EQ(DataOf(*job), c.data);
        if (c.line) {
            EXPECT_EQ(Logged(c.line) - lines, 1u);
        }
    }
}

// A reply that could never be held whole fails the request once its header is read; the rest of it is never waited
// for. A picture as long as the limit makes a reply longer than the buffer may grow to: the header and the deflated
// bytes are longer. A picture that deflates well but is longer than 4194304 bytes would inflate beyond the largest
// body, whatever the buffer.
TEST_F(PictureDownloadTest, AReplyTooLongToBeHeldFailsTheDownloadAtOnce) {
    const struct {
        const char* name;
        bool thumbnail;
        std::string bytes;
    } cases[] = {
        {"thumbnail of 131072 bytes", true, test::IncompressibleBytes(131072)},
        {"full picture of 4194304 bytes", false, test::IncompressibleBytes(4194304)},
        {"thumbnail inflating to 4194305 bytes", true, std::string(4194305, '\0')},
        {"full picture inflating to 4194305 bytes", false, std::string(4194305, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetPicture("p1", Picture{"image/jpeg", c.bytes});
        const std::size_t lines = Logged(L"NetworkReadPicture failure: 'Failed to get the reply'");
        const std::size_t downloads = Downloads(m_server);
        const std::uint64_t start = Now();
        auto job = Read("image/jpeg", c.thumbnail);
        EXPECT_EQ(RunRead(job), 1);
        EXPECT_LT(Now() - start, 10000u);
        EXPECT_EQ(DataOf(*job), "");
        EXPECT_EQ(Logged(L"NetworkReadPicture failure: 'Failed to get the reply'") - lines, 1u);
        EXPECT_EQ(Downloads(m_server) - downloads, 1u);
    }
}

// A full picture may not have reached the named server yet: it is asked for once more, from the next address of
// the list, the same host on the first other picture port.
TEST_F(PictureDownloadTest, AFullPictureNotFoundIsAskedForOnceMoreFromTheNextAddress) {
    test::PictureServer next{m_config, m_host, 28225};
    if (next.Address().ends_with(":0")) {
        GTEST_SKIP() << "port 28225 of " << HostText(m_host) << " is taken";
    }
    next.SetPicture("p1", Picture{"image/jpeg", "JPEG bytes"});
    m_server.MissFor(1);
    auto found = Read("image/jpeg", false);
    EXPECT_EQ(RunRead(found), 0);
    EXPECT_EQ(DataOf(*found), "JPEG bytes");
    EXPECT_EQ(Logged(L"Error 'not found' during p1 / " + Utf8ToWide(m_server.Address()) + L" download; restarting"),
              1u);

    // Not found twice: 22 after the one restart.
    next.MissFor(1);
    m_server.MissFor(1);
    auto missing = Read("image/jpeg", false);
    EXPECT_EQ(RunRead(missing), 22);
    EXPECT_EQ(Downloads(m_server), 2u);
    EXPECT_EQ(Downloads(next), 2u);
    EXPECT_EQ(Logged(L"Error 'not found' downloading p1 from " + Utf8ToWide(HostText(m_host)) + L":28225"), 1u);
}

TEST_F(PictureDownloadTest, AThumbnailNotFoundFailsAtOnce) {
    m_server.MissFor(1);
    EXPECT_EQ(RunRead(Read("image/jpeg", true)), 22);
    EXPECT_EQ(Downloads(m_server), 1u);
    EXPECT_EQ(Logged(L"Error 'not found' downloading p1 from " + Utf8ToWide(m_server.Address())), 1u);
}

// The server of an "image" message is another user's text: a host the client does not know as the service's is
// never connected.
TEST_F(PictureDownloadTest, AServerOutsideTheServicesHostsIsNeverAsked) {
    m_settings->SetPictureHosts({});
    EXPECT_EQ(RunRead(Read("image/jpeg", true)), 1);
    EXPECT_TRUE(m_server.Host().Received().empty());
    EXPECT_EQ(Logged(L"Picture server " + Utf8ToWide(m_server.Address()) +
                     L" is not one of the service's; p1 not "
                     L"downloaded"),
              1u);

    // The host of a server that answered one of the user's uploads is the service's.
    m_services.pictureHosts = std::make_shared<commands::PictureHosts>();
    m_services.pictureHosts->AddUploadServer(m_server.Address());
    EXPECT_EQ(RunRead(Read("image/jpeg", true)), 0);
}

TEST_F(PictureDownloadTest, TheServicesOwnHostsAreKnownAndOthersAreNot) {
    m_settings->SetPictureHosts({});
    const commands::PictureHosts hosts;
    EXPECT_TRUE(hosts.IsKnown(&m_client, FormatAddress(m_login.first.TcpAddress(), 0, false, true)));
    EXPECT_TRUE(hosts.IsKnown(&m_client, "TCP " + FormatAddress(m_service.TcpAddress(), 0, false, true) + " 20"));
    EXPECT_FALSE(hosts.IsKnown(&m_client, m_server.Address()));
    EXPECT_FALSE(hosts.IsKnown(&m_client, ""));
    EXPECT_EQ(commands::PictureHosts::HostOf("https://Web.Example.com:8443/path"), "web.example.com");
    EXPECT_EQ(commands::PictureHosts::HostOf("udp 10.0.0.1:28225 5"), "10.0.0.1");
}

}  // namespace
