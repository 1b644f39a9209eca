/*
 * Checks the about box's text against a real controller that has signed in at the local service,
 * where other tests use prepared values. The fixture signs in and waits until the connection is no
 * longer TCP only; the tests then build the text and pick single lines out of it by label. The
 * expected values are computed from the controller's own state, so the text must agree with the
 * session as it is at that moment.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>

#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkLocation.h"
#include "net/CRsa.h"
#include "tests/app/ServiceControllerFixture.h"
#include "ui/dialogs/about/AboutCredits.h"

namespace test {
namespace {

// The about box's text over the controller signed in at the local service.
class AboutServiceTest : public ServiceControllerFixture {
protected:
    // Datagrams count as passing once the supernode's keep-alives have come back over them.
    AboutServiceTest() {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // sign-in does not stop here. That is why each test asserts the signed-in state again
        // before it reads anything.
        EXPECT_TRUE(SignInAs(L"alice", "a"));
        EXPECT_TRUE(RunUntilState([this] { return !m_controller->IsTcpOnly(); }));
    }

    // The line of the diagnostics that starts with `label`, without its line break; empty when there is none.
    static std::wstring Line(const std::wstring& text, const std::wstring& label) {
        // The line break in front of the label makes sure that it starts a line and is not found
        // in the middle of one. The very first line of the text is therefore never matched.
        const std::size_t start = text.find(L"\r\n" + label);
        if (start == std::wstring::npos) {
            return {};
        }
        const std::size_t end = text.find(L"\r\n", start + 2);
        // Both offsets skip the two characters of the leading break. In "\r\nConnection: UDP\r\n"
        // the start is 0 and the end 17, which gives 15 characters from position 2. The last line
        // has no break after it and runs to the end of the text.
        return text.substr(start + 2, end == std::wstring::npos ? std::wstring::npos : end - start - 2);
    }
};

TEST_F(AboutServiceTest, SignedInTheDiagnosticsShowTheSupernodeLocationsKeyAndNetworkId) {
    ASSERT_EQ(State(), SessionState::SignedIn);
    const std::wstring text = dialogs::AboutCreditsText(m_controller.get());

    const CNetworkLocation supernode = m_controller->GetCurrentSupernode();
    ASSERT_TRUE(supernode.IsUsable());
    const std::uint16_t port = ntohs(supernode.address.sin_port);
    // The controller may hold either of the service's two supernode addresses, so both ports are
    // accepted.
    EXPECT_TRUE(port == ntohs(m_service->SupernodeUdpAddress().sin_port) ||
                port == ntohs(m_service->SupernodeAddress().sin_port));
    const std::string protocol = supernode.tcp ? "TCP " : "UDP ";
    EXPECT_EQ(Line(text, L"Supernode: "),
              L"Supernode: " + Utf8ToWide(FormatAddress(supernode.address, supernode.rank, supernode.tcp, false)));
    EXPECT_EQ(Line(text, L"Supernode: ").substr(0, 25), Utf8ToWide("Supernode: " + protocol + "127.0.0.1:"));
    EXPECT_EQ(Line(text, L"Connection: "), L"Connection: UDP");

    std::vector<CNetworkLocation> own;
    ASSERT_TRUE(m_controller->CopyOwnLocations(own));
    ASSERT_FALSE(own.empty());
    std::wstring locations;
    // The separator goes in front of each location but the first, so a single location has none.
    // Own locations are formatted with true as the last argument, the supernode with false.
    for (const CNetworkLocation& location : own) {
        locations += (locations.empty() ? L"" : L"; ") +
                     Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, true));
    }
    EXPECT_EQ(Line(text, L"Locations: "), L"Locations: " + locations);

    const std::string key = m_controller->GetRsa()->ExportPublicKey(true);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(Line(text, L"Public key: "), L"Public key: " + Utf8ToWide(key));
    // The user signed in as "alice"; the digest is taken over the upper-cased name, 5 bytes long.
    EXPECT_EQ(Line(text, L"Client network ID: "), L"Client network ID: " + Utf8ToWide(Md5Hex("ALICE", 5)));
    EXPECT_EQ(Line(text, L"Local storage: "), L"Local storage: " + m_controller->GetSettings()->GetSettingsFolder());
}

TEST_F(AboutServiceTest, InTcpOnlyModeTheConnectionIsTcp) {
    ASSERT_EQ(State(), SessionState::SignedIn);
    // The setting changes after the sign-in and the text is built straight away, so the connection
    // line must follow the setting without a new sign-in.
    ASSERT_TRUE(m_controller->GetSettings()->SetUseOnlyTcp(true));
    EXPECT_EQ(Line(dialogs::AboutCreditsText(m_controller.get()), L"Connection: "), L"Connection: TCP");
}

}  // namespace
}  // namespace test
