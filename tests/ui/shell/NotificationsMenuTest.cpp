/*
 * Checks the list of notices that the menu offers and the popup built from it. Notices go into a
 * manager derived for the test, NotificationItems turns them into items of id, text and image, and
 * CreateNotificationsPopup makes the menu from those items. One test covers the limit on their
 * number, the other the wording, image and filtering of each kind, which depend on the signed-in
 * state and on a downloaded installer.
 */
#include "ui/shell/menus/NotificationsMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CNotificationMng.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/toolkit/menu/Menu.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace test {
namespace {

using namespace plat;
using namespace shell;

// Notices of every kind, as the controller would add them.
class Notices : public NOTIFICATIONS::CNotificationMng {
public:
    // The predicate answers false for each notice already held, so none counts as a duplicate and
    // many of one type can be added, as the limit test does.
    void Add(std::uint32_t type, const std::wstring& text) {
        AddUnlessHeld(type, text, [](const NOTIFICATIONS::CNotification&) { return false; });
    }
};

class NotificationsMenuTest : public ::testing::Test {
protected:
    NotificationsMenuTest() {
        Json::Value sections;
        Json::Value& texts = sections["notifications"];
        // Only this text and the channel invitation have a place for the notice's own text; the
        // other four are shown as they stand.
        texts["authorization_request"] = "$s asks to be added";
        texts["microphone_problem"] = "The microphone fails";
        texts["update_downloaded"] = "Install the update";
        texts["update_available"] = "An update is available";
        texts["log_del_fail"] = "The report was not delivered";
        sections["channel_invitation"]["caption"] = "Join %channel%";
        WriteLanguageFile(m_folder.Path() / "en", LanguageJson("English", {}, sections));
        auto language = std::make_shared<LNG::CLanguageMngWin32>(m_folder.Path().wstring() + L"/", nullptr, L"Orvan");
        std::wstring code = L"en";
        EXPECT_TRUE(language->SetLanguage(code));
        m_client.SetResult<&CClient::GetLanguage>(language);
    }

    TempFolder m_folder;
    RecordingClient m_client;
    Notices m_notices;
};

TEST_F(NotificationsMenuTest, OfTheNoticesTheFirstHundredAreListed) {
    // Goes 20 past the limit. Ids count from 1 in the order of adding, so 1 to 100 are kept and
    // the last 20 left out.
    for (int i = 0; i < 120; ++i) {
        m_notices.Add(NOTIFICATIONS::CNotification::kProblemReportAnswer, L"/tmp/report-" + std::to_wstring(i));
    }
    const auto items = NotificationItems(m_client, m_notices, false);
    ASSERT_EQ(items.size(), kMaxNotificationItems);
    EXPECT_EQ(items.front().id, 1U);
    EXPECT_EQ(items.back().id, 100U);
    const HMENU popup = CreateNotificationsPopup(items);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 100);
    MENUINFO info;
    info.fMask = MIM_STYLE;
    ASSERT_TRUE(GetMenuInfo(popup, &info));
    // With this style a menu reports a choice by the item's position, through WM_MENUCOMMAND, and
    // not by a command id.
    EXPECT_NE(info.dwStyle & MNS_NOTIFYBYPOS, 0U);
    // Positions count from 0, so 99 is the hundredth item.
    EXPECT_EQ(GetMenuString(popup, 99, MF_BYPOSITION), L"The report was not delivered");
    DestroyMenu(popup);
}

TEST_F(NotificationsMenuTest, EachKindHasItsTextAndImageAndOtherUsersTextsShowAsTyped) {
    // The seven notices get ids 1 to 7. The sixth, a request with an empty text, and the seventh,
    // of type 6, are in none of the expected lists.
    m_notices.Add(1, L"Tom & Jerry");
    m_notices.Add(NOTIFICATIONS::CNotification::kMicError, L"no device");
    m_notices.Add(3, L"R&D");
    m_notices.Add(NOTIFICATIONS::CNotification::kUpdate, L"2.0");
    m_notices.Add(NOTIFICATIONS::CNotification::kProblemReportAnswer, L"/tmp/report");
    m_notices.Add(1, L"");
    m_notices.Add(6, L"unknown");
    // Listed whether signed in or not. Leaving out the requests does not renumber the rest, hence
    // the gap between 2 and 4.
    const std::vector<NotificationItem> always = {{2, L"The microphone fails", kNoticeImageProblem},
                                                  {4, L"An update is available", kNoticeImageUpdate},
                                                  {5, L"The report was not delivered", kNoticeImageProblem}};
    struct Case {
        const char* name;
        bool signedIn;
        bool downloaded;
        std::vector<NotificationItem> items;
    };
    // A single & in a menu text marks the next letter as a mnemonic, so "R&D" has to become "R&&D"
    // to show as typed. A downloaded installer changes only the text of notice 4.
    const Case cases[] = {
        {"signed in",
         true,
         false,
         {{1, L"Tom && Jerry asks to be added", kNoticeImageRequest},
          always[0],
          {3, L"Join R&&D", kNoticeImageRequest},
          always[1],
          always[2]}},
        {"signed out", false, false, always},
        {"installer downloaded", false, true, {always[0], {4, L"Install the update", kNoticeImageUpdate}, always[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_client.SetResult<&CClient::IsSignedIn>(c.signedIn);
        EXPECT_EQ(NotificationItems(m_client, m_notices, c.downloaded), c.items);
    }
}

}  // namespace
}  // namespace test
