/*
 * Checks the job that uploads a problem report: how it splits the report address, builds the
 * multipart body, saves a local copy, sends the body over HTTPS and retries. The recording client
 * supplies the user, network and report link that a job works from. Tests call Step themselves
 * instead of using a runner, so they can look at the job between steps. Local servers play the
 * report host, and the tests compare what arrived there with the job's result, its body and the
 * saved file.
 */
#include "net/CNetworkReportProblem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/JobRecorders.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/VirtualTime.h"

using test::HttpRequestRecord;
using test::TextReply;

namespace {

// The result of a report that could not be delivered; a delivered one ends with 0.
constexpr int kFailed = 1;

class ReportProblemTest : public ::testing::Test {
protected:
    // Proxy settings in the environment could lead requests away from the local servers, so they
    // are cleared first. Tests that need another link, user or network replace these answers
    // before they step a job.
    ReportProblemTest() {
        test::ClearProxyEnvironment();
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetNetworkName", std::string("acme"));
        m_client.SetResult("GetReportLink", std::wstring(L"https://report.example/upload"));
        m_client.SetResult("GetServers", std::make_shared<CServers>(m_client.GetLog(), R"({"network":"acme"})"));
    }

    // The texts are the user's description, the system information and the log, in the order in
    // which the saved copy shows them.
    std::shared_ptr<CNetworkReportProblem> FromTexts() {
        return std::make_shared<CNetworkReportProblem>(&m_client, "It crackles when I talk", "System: test\r\n",
                                                       "12:00 signed in\r\n", test::ReportTo(m_recorder));
    }

    // This form sends an existing file, named by its path, instead of separate texts.
    std::shared_ptr<CNetworkReportProblem> FromFile(const std::filesystem::path& path) {
        return std::make_shared<CNetworkReportProblem>(&m_client, path.wstring(), test::ReportTo(m_recorder));
    }

    // Steps the job until it finishes; the loopback server answers in real time, so no step waits for the clock.
    static void StepToEnd(CNetworkReportProblem& job) {
        // The limit of 100 steps turns a job that never finishes into a failed assertion instead
        // of an endless loop.
        for (int steps = 0; !job.IsDone() && steps < 100; ++steps) {
            job.Step();
        }
        ASSERT_TRUE(job.IsDone());
    }

    // The place where a report made from texts leaves its copy, inside the test's own root folder.
    std::filesystem::path SavedCopy() const { return m_root / "documents" / "talvik_report.txt"; }

    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    std::shared_ptr<test::CompletionRecorder> m_recorder = std::make_shared<test::CompletionRecorder>();
};

TEST_F(ReportProblemTest, TheReportAddressIsSplitWithDefaultPortsAndPath) {
    // The scheme is matched without regard to case, and an address counts as secure only if the
    // scheme is https; "https" in a host or path does not matter. A port that is 0, above 65535 or
    // not a number falls back to the scheme's default, so https with port 70000 gives 443.
    const struct {
        const wchar_t* url;
        bool secure;
        const wchar_t* host;
        std::uint16_t port;
        const wchar_t* path;
    } cases[] = {
        {L"https://report.example", true, L"report.example", 443, L"/"},
        {L"http://report.example/x/y", false, L"report.example", 80, L"/x/y"},
        {L"HTTPS://report.example:8443/up", true, L"report.example", 8443, L"/up"},
        {L"https://report.example:0/up", true, L"report.example", 443, L"/up"},
        {L"https://report.example:70000", true, L"report.example", 443, L"/"},
        {L"http://report.example:x/", false, L"report.example", 80, L"/"},
        {L"report.example/path", false, L"report.example", 80, L"/path"},
        {L"http://report.example/https", false, L"report.example", 80, L"/https"},
        {L"ftp://https.example/", false, L"https.example", 80, L"/"},
    };
    for (const auto& c : cases) {
        const auto address = CNetworkReportProblem::ParseUrl(c.url);
        EXPECT_EQ(address.secure, c.secure) << c.url;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.path, c.path) << c.url;
    }
}

TEST_F(ReportProblemTest, AReportOfTextsIsPostedAsTheMultipartBodyAndSaved) {
    test::SecureWebServer server([](const HttpRequestRecord&) { return TextReply("thanks"); }, {"report.example"});
    const auto job = FromTexts();

    StepToEnd(*job);

    EXPECT_EQ(job->GetResult(), 0);
    ASSERT_EQ(server->RequestCount(), 1u);
    const HttpRequestRecord request = server->Requests().at(0);
    std::string expected = test::ReadFileBytes(TALVIK_NET_FIXTURES "/report_body.txt");
    // The fixture holds a placeholder of 9 characters where the version belongs, so it need not
    // change with each new version.
    expected.replace(expected.find("@VERSION@"), 9, WideToUtf8(GetModuleVersionString(false)));
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload");
    EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY");
    // The announced length is that of the whole multipart body, including boundaries and part
    // headers.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("User-Agent"), "talvik");
    // The copy starts with a UTF-8 byte-order mark and puts a line of three dashes between the
    // texts.
    EXPECT_EQ(test::ReadFileBytes(SavedCopy()),
              "\xEF\xBB\xBFIt crackles when I talk\r\n\r\n---\r\nSystem: test\r\n---\r\n12:00 signed in\r\n");
    // Only the owner may read or write the copy, as it contains the user's log.
    EXPECT_EQ(test::FileMode(SavedCopy()), 0600u);
    EXPECT_EQ(job->GetReportFile(), SavedCopy().wstring());
    EXPECT_EQ(m_recorder->Count(), 1u);
}

TEST_F(ReportProblemTest, ALargeBodyGoesOutInPiecesOfAKilobyteOnePerStep) {
    test::SecureWebServer server([](const HttpRequestRecord&) { return TextReply("thanks"); }, {"report.example"});
    const auto job =
        std::make_shared<CNetworkReportProblem>(&m_client, std::string(5000, 'd'), "", "", test::ReportTo(m_recorder));
    // The body is built in the first step, so its size can be read only after this call.
    job->Step();
    const std::size_t bodySize = job->GetBody().size();
    // Rounds up to whole pieces: 5000 bytes alone would give (5000 + 1023) / 1024 = 5, and the
    // multipart text around them adds to the size. Together with the first one, the job takes
    // pieces + 1 steps, and only the last may finish it.
    const std::size_t pieces = (bodySize + 1023) / 1024;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        job->Step();
        EXPECT_FALSE(job->IsDone()) << piece;
    }
    job->Step();

    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), 0);
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(server->Requests().at(0).body.size(), bodySize);
}

TEST_F(ReportProblemTest, TheFieldsFollowTheUserAndTheNetwork) {
    // The expected user names are compared letter for letter with what is sent, so their spelling
    // here has to follow the job's.
    const struct {
        const char* user;
        const char* network;
        const char* expectedUser;
        bool networkPart;
    } cases[] = {
        {"alice", "acme", "alice", true},
        {"", "acme", "<anonimous>", true},
        {"bob", "", "bob", false},
    };
    // A plain http link keeps the test off the network: one step builds the body and ends the job
    // without an upload.
    m_client.SetResult("GetReportLink", std::wstring(L"http://report.example/upload"));
    for (const auto& c : cases) {
        m_client.SetResult("GetUsername", std::string(c.user));
        m_client.SetResult("GetNetworkName", std::string(c.network));
        const auto job = FromTexts();
        job->Step();
        const std::string& body = job->GetBody();
        EXPECT_NE(body.find(std::string("name=\"username\"\r\n\r\n") + c.expectedUser + "\r\n"), std::string::npos)
            << c.user;
        EXPECT_EQ(body.find("name=\"network\"") != std::string::npos, c.networkPart) << c.network;
        // The order of the parts is fixed: data, then user name, then version.
        EXPECT_LT(body.find("name=\"data\""), body.find("name=\"username\""));
        EXPECT_LT(body.find("name=\"username\""), body.find("name=\"version\""));
    }
}

TEST_F(ReportProblemTest, AReportFileLosesOnlyAByteOrderMark) {
    test::TempFolder folder;
    m_client.SetResult("GetReportLink", std::wstring(L"http://report.example/upload"));
    // Only the full three-byte mark is removed. Two of its bytes followed by text stay as data,
    // and a file of two bytes, shorter than the mark, passes through whole.
    const struct {
        const char* name;
        std::string content;
        std::string data;
    } cases[] = {
        {"with a byte-order mark", "\xEF\xBB\xBFreport", "report"},
        {"without one", "report", "report"},
        {"with two bytes of one", "\xEF\xBBreport", "\xEF\xBBreport"},
        {"short", "ab", "ab"},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(folder / "report.txt", c.content);
        const auto job = FromFile(folder / "report.txt");
        job->Step();
        EXPECT_NE(job->GetBody().find("name=\"data\"\r\n\r\n" + c.data + "\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(job->GetReportFile(), (folder / "report.txt").wstring());
    }
    // A file that cannot be found still gives a complete body, with nothing in its data part.
    const auto missing = FromFile(folder / "missing.txt");
    missing->Step();
    EXPECT_NE(missing->GetBody().find("name=\"data\"\r\n\r\n\r\n"), std::string::npos);
    // Reports taken from a file leave no second copy in the documents folder.
    EXPECT_FALSE(std::filesystem::exists(SavedCopy()));
}

TEST_F(ReportProblemTest, APlainReportAddressUploadsNothingButTheCopyIsSaved) {
    test::LoopbackHttpServer plain([](const HttpRequestRecord&) { return TextReply("thanks"); });
    plat::ScopedHttpRoutes routes;
    // The route leads the plain port to a live server, so an attempted upload would show up in its
    // connection count.
    routes.Add("report.example", plat::INTERNET_DEFAULT_HTTP_PORT, "127.0.0.1", plain.Port());
    // The path contains "https" on purpose: the decision must rest on the scheme alone.
    m_client.SetResult("GetReportLink", std::wstring(L"http://report.example/https/upload"));
    const auto job = FromTexts();

    job->Step();

    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), kFailed);
    EXPECT_EQ(plain.ConnectionCount(), 0u);
    // The copy does not depend on the upload, so the user still has the report when sending is
    // refused.
    EXPECT_TRUE(std::filesystem::exists(SavedCopy()));
    EXPECT_EQ(m_client.Log().Count(L"is not https"), 1u);
}

TEST_F(ReportProblemTest, TheSeventhFailedAttemptFinishesAndAttemptsAreFiveSecondsApart) {
    plat::ScopedVirtualClock clock;
    // The server's certificate comes from an authority that HTTPS does not trust: every attempt fails.
    test::TempFolder folder;
    test::TestCertificateAuthority::Trusted().WritePem(folder / "ca.pem");
    // HTTPS now trusts only the authority in this file, while the impostor's certificate is issued
    // by the other one.
    plat::SetHttpsCaFile((folder / "ca.pem").string());
    test::LoopbackHttpServer impostor([](const HttpRequestRecord&) { return TextReply("thanks"); },
                                      test::TestCertificateAuthority::Untrusted().IssueFor({"report.example"}));
    plat::ScopedHttpRoutes routes;
    routes.Add("report.example", plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", impostor.Port());
    const auto job = FromTexts();

    // The first attempt is made at once, without a wait; the other six follow 5000 ms apart, so
    // the job gives up after 6 * 5000 = 30000 virtual milliseconds.
    job->Step();
    ASSERT_TRUE(test::Eventually([&] { return impostor.ConnectionCount() == 1; }));
    for (std::size_t attempt = 2; attempt <= 7; ++attempt) {
        // One millisecond short of the interval, a step must neither connect nor finish the job;
        // the next millisecond makes the attempt due.
        clock->Advance(4999);
        job->Step();
        EXPECT_FALSE(job->IsDone());
        EXPECT_EQ(impostor.ConnectionCount(), attempt - 1) << "too early for attempt " << attempt;
        clock->Advance(1);
        job->Step();
        EXPECT_TRUE(test::Eventually([&] { return impostor.ConnectionCount() == attempt; })) << attempt;
    }

    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), kFailed);
    // Each attempt breaks off while the certificate is checked, so the server sees connections but
    // no HTTP request.
    EXPECT_EQ(impostor.RequestCount(), 0u);
    ASSERT_EQ(m_recorder->Count(), 1u);
    EXPECT_EQ(m_recorder->Completions()[0].code, kFailed);
    plat::SetHttpsCaFile("");
}

}  // namespace
