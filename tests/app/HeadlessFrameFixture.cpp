/*
 * Runs a frame on a UI thread of its own while the test thread moves the virtual clock and waits
 * on flags that both share. The order of calls matters: StartService comes first, because the
 * configuration it returns names the addresses and key of the running service, then StoreAccount,
 * because the frame signs in from its saved settings, and then Start. RequestExit needs the event
 * name that Start's thread fills in.
 */
#include "tests/app/HeadlessFrameFixture.h"

#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestAdapter.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/VirtualTime.h"

namespace test {

HeadlessFrameFixture::HeadlessFrameFixture() {
    m_net.SetInterfaces({TestAdapter("192.0.2.10")});
}

// A test that failed before it asked the frame to end still ends it: its thread would write into the gone fixture.
HeadlessFrameFixture::~HeadlessFrameFixture() {
    // m_ended starts out true, so a test that never called Start asks for nothing here and the
    // wait below is over at once.
    if (!m_ended->load() && m_frame != nullptr) {
        RequestExit();
    }
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return m_ended->load(); }, 600000));
}

bool HeadlessFrameFixture::Start(const std::string& servers) {
    // The thread holds references of its own to both flags, so created stays valid for it even
    // after Start has given up waiting and returned.
    auto ended = m_ended;
    auto created = std::make_shared<std::atomic<bool>>(false);
    m_ended->store(false);
    StartLayerThread([this, servers, ended, created] {
        {
            const std::unique_ptr<CHeadlessFrame> frame = MakeFrame(servers);
            frame->GetLog()->AddDevice(m_sink);
            m_exitEventName = frame->GetServers()->GetNetworkEventName(L"", true);
            m_frame = frame.get();
            const bool made = frame->Create();
            // Set on failure too, so that Start stops waiting when Create returns instead of using
            // up its 10000 ms.
            created->store(true);
            if (made) {
                frame->Run();
            }
            m_frame = nullptr;
        }
        // The block above has destroyed the frame by now, so a true flag tells that its teardown
        // is over and not just its loop.
        ended->store(true);
    });
    return RunUntil(
               *m_clock, [created] { return created->load(); }, 10000) &&
           m_frame != nullptr;
}

std::unique_ptr<CHeadlessFrame> HeadlessFrameFixture::MakeFrame(const std::string& servers) {
    return std::make_unique<CHeadlessFrame>(servers);
}

bool HeadlessFrameFixture::RunUntilEnded(std::uint64_t limitMs) {
    return RunUntil(
        *m_clock, [this] { return m_ended->load(); }, limitMs);
}

void HeadlessFrameFixture::RequestExit() {
    const plat::HANDLE event = plat::CreateNamedEvent(m_exitEventName);
    ASSERT_NE(event, nullptr);
    plat::SetEvent(event);
    plat::CloseHandle(event);
}

void HeadlessFrameFixture::StoreAccount(const std::string& servers, const std::wstring& name,
                                        const std::string& password) {
    // This frame is never created or run and is gone after the statement; the shared pointer keeps
    // its settings alive.
    const auto settings = CHeadlessFrame(servers).GetSettings();
    settings->SetUsername(name);
    // The settings take the MD5 of the password as hex text, so "a" goes in as 32 digits.
    settings->SetPassword(Utf8ToWide(Md5Hex(password.data(), password.size())));
    settings->SetAutoLogin(true);
    ASSERT_TRUE(settings->Save(L""));
}

std::shared_ptr<CUserSettingsWin32> HeadlessFrameFixture::StoredSettings(const std::string& servers) {
    return CHeadlessFrame(servers).GetSettings();
}

bool HeadlessFrameFixture::SignInByItself() {
    return RunUntil(
        *m_clock, [this] { return m_frame.load()->GetSessionState() == SessionState::SignedIn; }, 60000);
}

std::string HeadlessFrameFixture::StartService(const std::string& tlsName, const std::string& accounts,
                                               const std::string& members) {
    std::string tls;
    if (!tlsName.empty()) {
        const TlsIdentity identity = TestCertificateAuthority::Trusted().Issue(tlsName);
        WriteFileBytes(m_root / "cert.pem", identity.CertificatePem());
        WriteFileBytes(m_root / "key.pem", identity.PrivateKeyPem());
        // Starts with a comma because it follows the accounts value inside one JSON object;
        // without a TLS name the string stays empty and adds nothing.
        tls = R"(, "certificate_file": ")" + (m_root / "cert.pem").string() + R"(", "private_key_file": ")" +
              (m_root / "key.pem").string() + R"(", "logon": {"tls": true})";
    }
    m_service = LocalService::Create(R"({"network": "talvik", "dispatch_account": "dispatch", "accounts": )" +
                                     accounts + tls + members + "}");
    m_supernode = FormatAddress(m_service->SupernodeAddress(), 0, false, true);
    const std::string login = FormatAddress(m_service->LoginAddress(), 0, false, true);
    const std::string realm = tlsName.empty() ? "" : R"(,"realm":"talvik.test")";
    // The login server plays the profiles service too.
    return R"({"network":"talvik","login":")" + login + R"(","profiles":")" + login + R"(","login_key":")" +
           m_service->LoginKeyText() + '"' + realm + "}";
}

}  // namespace test
