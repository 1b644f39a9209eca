/*
 * Checks that a promotion banner the user closed stays away, both at once and after a new sign-in.
 * The fixture replaces the built-in promotion and the key that verifies it before the program
 * starts, so the sign-in finds a validly signed text. Closing the banner stores a digest of its
 * text in the settings, and the next sign-in compares against that.
 */
#include <gtest/gtest.h>
#include <json/writer.h>

#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "net/CRsa.h"
#include "net/PromotionParser.h"
#include "platform/system/Resources.h"
#include "platform/ui/Window.h"
#include "tests/support/TestKeys.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace test {
namespace {

using namespace plat;

// The built-in promotion, signed with the key the program takes as the service's.
std::string BuiltInPromo(const char* text) {
    Json::Value root;
    root["app"]["en"] = text;
    root["gateway"]["en"] = "Gateway news";
    // Taken before "sign" is added, so that the signature covers the texts and not itself.
    const std::string signedText = net::PromotionSignedText(root);
    root["sign"] = SharedKeyPair(1024)->Sign(signedText.data(), signedText.size());
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

class MainFramePromoTest : public MainFrameFixture {
protected:
    // The contacts window's banner, while it shows.
    std::wstring ShownBanner() {
        // Stays empty when there is no contacts window, no banner control or only a hidden one, so
        // the tests need no separate check for visibility.
        std::wstring text;
        OnUi([&] {
            const auto contacts = Frame().GetContactsWindow();
            const HWND banner = contacts ? GetDlgItem(contacts->GetHwnd(), CContactsTabbedDlg::kBanner) : nullptr;
            text = banner && IsWindowVisible(banner) ? GetWindowText(banner) : L"";
        });
        return text;
    }
    void SignOutAndIn() {
        ASSERT_TRUE(Frame().SignOut());
        // The sign-in command is posted only once the session has really ended, so the later wait
        // for SignedIn cannot be met by the old session.
        ASSERT_TRUE(RunUntil(
            *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
        PostMessage(Window(), WM_COMMAND, shell::kCommandSignIn, 0);
        ASSERT_TRUE(RunUntil(
            *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedIn; }, 60000));
        ASSERT_TRUE(RunFor(*m_clock, 1000));
    }

    // Public key and signature must come from the same shared pair, or the promotion would not
    // verify.
    const ScopedResourceOverride m_key{"PUBLIC_KEY", 469, SharedKeyPair(1024)->ExportPublicKey(false)};
    const ScopedResourceOverride m_promo{"TEXTDATA", 468, BuiltInPromo("Fresh news")};
};

// Shown at the sign-in, the banner the user closed stays closed: at once, and after she signed in again.
TEST_F(MainFramePromoTest, ABannerClosedBeforeIsNotShownAgainAlsoAfterANewSignIn) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    EXPECT_EQ(Frame().GetPromoText(), L"Fresh news");
    EXPECT_EQ(ShownBanner(), L"Fresh news");
    EXPECT_EQ(m_sink->Count(L"#promo banner Fresh news never closed before"), 1u);

    OnUi([&] { static_cast<CClient&>(Frame()).ClosePromoBanner(); });
    EXPECT_EQ(Frame().GetPromoText(), L"");
    EXPECT_EQ(ShownBanner(), L"");
    EXPECT_EQ(m_sink->Count(L"Closing promo banner Fresh news"), 1u);
    // The settings remember a digest of the text, so a promotion with another text would not count
    // as viewed.
    EXPECT_TRUE(Frame().GetSettings()->IsPromoViewed(shell::PromoDigest(L"Fresh news")));

    ASSERT_NO_FATAL_FAILURE(SignOutAndIn());
    EXPECT_EQ(Frame().GetPromoText(), L"");
    EXPECT_EQ(ShownBanner(), L"");
    // The log line shows that the promotion was considered again and held back; an empty banner
    // alone could also mean that none had arrived.
    EXPECT_EQ(m_sink->Count(L"#Hide: promo banner Fresh news closed before"), 1u);
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
