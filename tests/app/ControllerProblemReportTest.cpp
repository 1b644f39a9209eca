/*
 * Sends problem reports from the controller to loopback servers standing at the report address,
 * and checks what reaches them, what the user is told and what stays on disk. One fixture's server
 * has a certificate from an authority outside the trusted file, so connections arrive but no
 * request does; the other's server answers every report. The report job moves on virtual time
 * while the servers count in real time, so a test waits on both. Each fixture releases its
 * controller before its server goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "contacts/CNotificationMng.h"
#include "platform/inet/WinInet.h"
#include "tests/app/ControllerFixture.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// The branding's report address reaches a loopback server whose certificate HTTPS does not trust: every attempt of
// a report fails.
class ControllerProblemReportTest : public ControllerFixture {
protected:
    ControllerProblemReportTest() {
        // A proxy set in the environment could lead the connections past the loopback server.
        ClearProxyEnvironment();
        // The trusted authority goes into the file while the server's certificate comes from the
        // untrusted one, so it is the certificate that fails, not a missing list of authorities.
        // The file and the route are in place before the controller starts.
        TestCertificateAuthority::Trusted().WritePem(m_folder / "ca.pem");
        plat::SetHttpsCaFile((m_folder / "ca.pem").string());
        m_routes.Add("www.talvik.example", plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", m_refusing.Port());
        MakeController().Init();
    }
    ~ControllerProblemReportTest() override {
        // A destructor's body runs before the members are destroyed, so the controller is gone
        // while the server, the routes and the folder still exist.
        ReleaseController();
        plat::SetHttpsCaFile("");
    }

    NOTIFICATIONS::CNotificationMng& Notices() const { return *m_controller->GetNotifications(); }

    TempFolder m_folder;
    LoopbackHttpServer m_refusing{[](const HttpRequestRecord&) { return TextReply("thanks"); },
                                  TestCertificateAuthority::Untrusted().IssueFor({"www.talvik.example"})};
    plat::ScopedHttpRoutes m_routes;
};

TEST_F(ControllerProblemReportTest, TheUsersFailedReportLeavesOneNoticeWithItsPrivateCopy) {
    // The flag marks a report as the user's own. With true a final failure leaves a notice, with
    // false, as in the next test, it leaves none.
    m_controller->SendProblemReport("It crackles when I talk", true);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return Notices().GetCount() > 0; }, 120000));
    // The report is tried seven times, each on a new connection. The server counts them on its own
    // thread, so the last may show up shortly after the notice.
    EXPECT_TRUE(Eventually([&] { return m_refusing.ConnectionCount() == 7; }));
    ASSERT_EQ(Notices().GetCount(), 1u);
    const auto notice = Notices().GetAt(0);
    EXPECT_EQ(notice->GetType(), NOTIFICATIONS::CNotification::kProblemReportAnswer);
    // The notice's text is the path of the saved copy, not a sentence for the user.
    const std::filesystem::path copy(notice->GetText());
    EXPECT_EQ(copy, m_root / "documents" / "talvik_report.txt");
    EXPECT_NE(ReadFileBytes(copy).find("It crackles when I talk"), std::string::npos);
    // Only the owner may read or write the copy.
    EXPECT_EQ(FileMode(copy), 0600u);
    EXPECT_EQ(m_refusing.RequestCount(), 0u);
}

TEST_F(ControllerProblemReportTest, TheProgramsOwnFailedReportTellsNobody) {
    m_controller->SendProblemReport("Tx failure detected", false);
    // No notice will come to wait for, so the seventh connection marks the last attempt. The ten
    // seconds after it give a late notice time to appear.
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return m_refusing.ConnectionCount() == 7; }, 120000));
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_EQ(Notices().GetCount(), 0u);
}

TEST_F(ControllerProblemReportTest, AnUpdateOfferBecomesTheOneUpdateNotice) {
    m_controller->ShowUpdateNotification(L"Version 2.6 is available.");
    // The first offer stays: the second neither adds a notice nor changes the text from 2.6 to
    // 2.7.
    m_controller->ShowUpdateNotification(L"Version 2.7 is available.");
    ASSERT_EQ(Notices().GetCount(), 1u);
    EXPECT_EQ(Notices().GetAt(0)->GetType(), NOTIFICATIONS::CNotification::kUpdate);
    EXPECT_EQ(Notices().GetAt(0)->GetText(), L"Version 2.6 is available.");
}

// A report server that takes every report.
class ControllerReportResendTest : public ControllerFixture {
protected:
    ControllerReportResendTest() {
        ClearProxyEnvironment();
        MakeController().Init();
        // These tests put the copy in place themselves, without a failed report before, so the
        // folder has to be made here.
        std::filesystem::create_directories(m_root / "documents");
    }
    ~ControllerReportResendTest() override { ReleaseController(); }

    // The server records a request in real time, the runner steps the job on virtual time.
    bool RunUntilReceived() {
        return RunUntil(
            *m_clock, [&] { return m_server->RequestCount() > 0; }, 60000);
    }

    std::filesystem::path Copy() const { return m_root / "documents" / "talvik_report.txt"; }

    SecureWebServer m_server{[](const HttpRequestRecord&) { return TextReply("thanks"); }, {"www.talvik.example"}};
};

TEST_F(ControllerReportResendTest, TryingAgainUploadsTheSavedCopy) {
    WriteFileBytes(Copy(), "It crackles when I talk\r\n---\r\nthe log\r\n");
    // Gives the file mode 0600, the same mode the controller's own copies have.
    std::filesystem::permissions(Copy(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    m_controller->ResendProblemReport(Copy().wstring());
    ASSERT_TRUE(RunUntilReceived());
    EXPECT_NE(m_server->Requests().at(0).body.find("It crackles when I talk\r\n---\r\nthe log"), std::string::npos);
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    EXPECT_EQ(m_controller->GetNotifications()->GetCount(), 0u);
}

TEST_F(ControllerReportResendTest, ALinkInPlaceOfTheCopyIsNotFollowed) {
    const std::filesystem::path secret = m_root / "secret.txt";
    WriteFileBytes(secret, "the user's private key");
    std::filesystem::create_symlink(secret, Copy());
    m_controller->ResendProblemReport(Copy().wstring());
    // Waiting for a request keeps the next check from passing merely because nothing was sent. A
    // report does arrive, without the content of the link's target.
    ASSERT_TRUE(RunUntilReceived());
    EXPECT_EQ(m_server->Requests().at(0).body.find("private key"), std::string::npos);
}

}  // namespace
}  // namespace test
