#include <gtest/gtest.h>

#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/dialogs/login/CLoginDlg.h"

namespace test {
namespace {

using namespace plat;

using MainFrameSignOutTest = MainFrameFixture;

// The user's sign-out forgets the password only when the user chose not to keep it: in the stored settings and in
// the sign-in panel, which keeps the user's name. The title drops the user in either case.
TEST_F(MainFrameSignOutTest, ASignOutClearsThePasswordTheUserChoseNotToKeepAndSetsTheTitleAgain) {
    for (const bool dontSave : {false, true}) {
        SCOPED_TRACE(dontSave);
        const std::string servers = StartService();
        StoreAccount(servers, L"alice", "a");
        ASSERT_TRUE(Start(servers));
        ASSERT_TRUE(SignInByItself());
        ASSERT_TRUE(RunFor(*m_clock, 1000));
        Frame().GetSettings()->SetDontSavePassword(dontSave);
        ASSERT_NE(GetWindowText(Window()).find(L"alice"), std::wstring::npos);
        ASSERT_TRUE(Frame().SignOut());
        ASSERT_TRUE(RunUntil(
            *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
        ASSERT_TRUE(RunFor(*m_clock, 500));
        EXPECT_EQ(StoredSettings(servers)->GetPassword().empty(), dontSave);
        std::wstring userName;
        std::wstring password;
        OnUi([&] {
            userName = Frame().GetSignInPanel()->GetUserName();
            password = Frame().GetSignInPanel()->GetPasswordDigest();
        });
        EXPECT_EQ(userName, L"alice");
        EXPECT_EQ(password.empty(), dontSave);
        EXPECT_EQ(GetWindowText(Window()), Frame().BuildTitleText());
        EXPECT_EQ(GetWindowText(Window()).find(L"alice"), std::wstring::npos);
        RequestExit();
        ASSERT_TRUE(RunUntilEnded(60000));
    }
}

// The session's end as the network reports it: for reason 13 the password the user chose not to keep is forgotten by
// the sign-in panel and the settings as at her own sign-out; for a refusal (reason 2) both keep it for the next try.
// The file never holds it, and the title drops the user either way.
TEST_F(MainFrameSignOutTest, AnEndForReasonThirteenForgetsThePasswordTheUserChoseNotToKeepAndARefusalDoesNot) {
    for (const int reason : {13, 2}) {
        SCOPED_TRACE(reason);
        const std::string servers = StartService();
        StoreAccount(servers, L"alice", "a");
        ASSERT_TRUE(Start(servers));
        ASSERT_TRUE(SignInByItself());
        ASSERT_TRUE(RunFor(*m_clock, 1000));
        Frame().GetSettings()->SetDontSavePassword(true);
        auto ended = CallOnLayerThread([&] {
            Frame().OnSignedOut(reason, "");
            return true;
        });
        ASSERT_TRUE(RunUntilReturned(*m_clock, ended));
        ASSERT_TRUE(RunFor(*m_clock, 500));
        EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut);
        EXPECT_TRUE(StoredSettings(servers)->GetPassword().empty());
        EXPECT_EQ(Frame().GetSettings()->GetPassword().empty(), reason == 13)
            << "the failure's store of the account leaves a forgotten password forgotten";
        std::wstring password;
        OnUi([&] { password = Frame().GetSignInPanel()->GetPasswordDigest(); });
        EXPECT_EQ(password.empty(), reason == 13);
        EXPECT_EQ(GetWindowText(Window()), Frame().BuildTitleText());
        EXPECT_EQ(GetWindowText(Window()).find(L"alice"), std::wstring::npos);
        RequestExit();
        ASSERT_TRUE(RunUntilEnded(60000));
    }
}

}  // namespace
}  // namespace test
