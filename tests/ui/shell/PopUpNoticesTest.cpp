/*
 * Checks which results and events PopUpNotices passes on to the notification window, and with what
 * title, item and frame. The recording pop-up keeps each show and marks it when a hide follows, so
 * one record tells both what was shown and how it was taken down. The table test makes its calls
 * through functions held in the cases, with the outgoing setting changed from case to case.
 * Further tests cover the mask of shown kinds, received locations and the coordinate text of a
 * location item.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CLock.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CLocationHistoryItem.h"
#include "tests/support/RecordingClient.h"
#include "ui/shell/notify/CNotificationBase.h"
#include "ui/shell/notify/PopUpNotices.h"

namespace {

// What the pop-up was asked to show, each show with the hide that followed it.
class RecordingPopUp : public CNotificationBase {
public:
    // The last field starts as false and becomes true only through a later Hide(true), so a show
    // without a hide can be told apart.
    struct Shown {
        std::wstring title;
        std::shared_ptr<BUDDY_::CItem> item;
        int frame;
        bool hiddenAfterDelay;
    };
    void Show(const std::wstring& title, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& sender,
              int pictureFrame) override {
        EXPECT_TRUE(sender.empty());
        shown.push_back({title, item, pictureFrame, false});
    }
    void Hide(bool afterDelay) override {
        // A hide has to come after a show. The assertion returns before back() is called on an
        // empty vector, which would be undefined.
        ASSERT_FALSE(shown.empty());
        shown.back().hiddenAfterDelay = afterDelay;
    }
    std::vector<Shown> shown;
};

class PopUpNoticesTest : public testing::Test {
protected:
    PopUpNoticesTest() {
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        // No language is loaded into this manager, so titles such as "Call alert sent to bob" are
        // the texts used when no language file supplies them.
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_bob->SetStatusInfo(CStatusRecord{L"", 2});
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    test::RecordingClient m_client;
    RecordingPopUp m_popUp;
    // Takes the client and the pop-up, so it has to be declared after both.
    shell::PopUpNotices m_notices{m_client, m_popUp};
};

struct NoticeCase {
    const char* name;
    bool notifyOutgoing;
    // Makes the call under test. It may also check that call's return value itself, as the
    // ShowItemNotification cases do, since the loop sees only what the pop-up recorded.
    std::function<void(shell::PopUpNotices&, const std::shared_ptr<BUDDY_::CItem>& bob)> report;
    // Empty when nothing is shown.
    std::wstring title;
    // -1: bob's own frame; the item shown is bob's for those.
    int frame;
};

TEST_F(PopUpNoticesTest, AResultOfTheUsersOwnIsShownWhenItFailedOrWhileOutgoingNoticesAreWanted) {
    using Notices = shell::PopUpNotices;
    // The alert and abuse successes come in pairs that differ only in the outgoing setting, while
    // their failures are run with it off and still show. A reason from the server replaces the
    // fixed failure text. Kind 1 stays hidden even with the setting on, kind 2 shows with it off,
    // and an empty text shows nothing although its kind, 4, is a shown one.
    const NoticeCase cases[] = {
        {"alert sent, outgoing notices off", false, [](Notices& n, auto& bob) { n.OnCallAlertSent(bob, true); }, L"",
         0},
        {"alert sent, outgoing notices on", true, [](Notices& n, auto& bob) { n.OnCallAlertSent(bob, true); },
         L"Call alert sent to bob", -1},
        {"alert failed, outgoing notices off", false, [](Notices& n, auto& bob) { n.OnCallAlertSent(bob, false); },
         L"Failed to alert bob", -1},
        {"abuse reported, outgoing notices off", false, [](Notices& n, auto&) { n.OnChannelAbuseReported(true, L""); },
         L"", 0},
        {"abuse reported, outgoing notices on", true, [](Notices& n, auto&) { n.OnChannelAbuseReported(true, L""); },
         L"Abusive channel reported", Notices::kAbuseReportFrame},
        {"abuse report failed without a reason", false, [](Notices& n, auto&) { n.OnChannelAbuseReported(false, L""); },
         L"Failed to send the abusive channel report", Notices::kAbuseReportFrame},
        {"abuse report failed with the server's reason", false,
         [](Notices& n, auto&) { n.OnChannelAbuseReported(false, L"Too many reports"); }, L"Too many reports",
         Notices::kAbuseReportFrame},
        {"own action of kind 1", true, [](Notices& n, auto&) { n.ShowContactNotification(1, L"Mic muted"); }, L"", 0},
        {"own result of kind 2", false, [](Notices& n, auto&) { n.ShowContactNotification(2, L"Status set"); },
         L"Status set", Notices::kOwnResultFrame},
        {"own result without a text", false, [](Notices& n, auto&) { n.ShowContactNotification(4, L""); }, L"", 0},
        {"item notice of kind 4 in its own frame", false,
         [](Notices& n, auto& bob) { EXPECT_TRUE(n.ShowItemNotification(4, bob, L"Joined", -1)); }, L"Joined", -1},
        {"item notice of kind 2 in a given frame", false,
         [](Notices& n, auto& bob) { EXPECT_TRUE(n.ShowItemNotification(2, bob, L"Left", 5)); }, L"Left", 5},
        {"item notice of kind 1", false,
         [](Notices& n, auto& bob) { EXPECT_FALSE(n.ShowItemNotification(1, bob, L"Moved", -1)); }, L"", 0},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_popUp.shown.clear();
        // Written for each case, so that no case runs with the value left by the one before.
        m_settings->SetNotifyOutgoing(c.notifyOutgoing);
        c.report(m_notices, m_bob);
        if (c.title.empty()) {
            EXPECT_TRUE(m_popUp.shown.empty());
            continue;
        }
        // Both the missing and the repeated show fail here, and front() below needs the one
        // record.
        ASSERT_EQ(m_popUp.shown.size(), 1u);
        const RecordingPopUp::Shown& shown = m_popUp.shown.front();
        EXPECT_EQ(shown.title, c.title);
        // Bob's frame is his status, so -1 is compared with GetStatus() and other values as they
        // stand.
        EXPECT_EQ(shown.frame, c.frame < 0 ? m_bob->GetStatus() : c.frame);
        // Cases with a fixed frame leave the item unchecked; among them are the abuse reports,
        // which are given no item to show.
        if (c.frame < 0) {
            EXPECT_EQ(shown.item, m_bob);
        }
        // Fails for a notice that was never hidden and for one hidden at once, as only Hide(true)
        // sets it.
        EXPECT_TRUE(shown.hiddenAfterDelay);
    }
}

// The mask 6 is 2 + 4: 6 & 2 and 6 & 4 are not zero, while 6 & 1 is zero, which gives the three
// answers below.
TEST_F(PopUpNoticesTest, TheMaskShowsKindsTwoAndFourAndNeverOne) {
    EXPECT_EQ(m_settings->GetConstant6(), 6);
    EXPECT_FALSE(shell::PopUpNotices::IsShown(m_client, 1));
    EXPECT_TRUE(shell::PopUpNotices::IsShown(m_client, 2));
    EXPECT_TRUE(shell::PopUpNotices::IsShown(m_client, 4));
}

// A location of a contact and one of a channel's member: both asked as notices of kind 1, neither shown.
TEST_F(PopUpNoticesTest, AReceivedLocationIsNeverShown) {
    // Outgoing notices are on, so that setting cannot be the reason why nothing is shown.
    m_settings->SetNotifyOutgoing(true);
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 0, m_lock);
    m_notices.OnLocationReceived(m_bob, std::make_shared<CLocationHistoryItem>(*m_bob, L"", L"", 59.437, 24.7536, 10.0,
                                                                               L"Tallinn", plat::FILETIME{}, 1, "s1"));
    m_notices.OnLocationReceived(
        channel, std::make_shared<CLocationHistoryItem>(*channel, L"carol", L"Carol", 59.437, 24.7536, 10.0, L"Tallinn",
                                                        plat::FILETIME{}, 2, "s2"));
    // Nothing is cleared between the two calls, so this one check covers both locations.
    EXPECT_TRUE(m_popUp.shown.empty());
}

// Both numbers are exact in binary, so the six decimals come from padding with zeros and no
// rounding enters: -33.5 becomes -33.500000. A comma without a space separates the two.
TEST(LocationCoordinateText, IsTheLatitudeAndLongitudeWithSixDecimalsAndAPoint) {
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const BUDDY_::CBuddy bob(L"bob", lock);
    const CLocationHistoryItem location(bob, -33.5, 151.25, 5.0, L"");
    EXPECT_EQ(location.GetCoordinateText(), L"-33.500000,151.250000");
}

}  // namespace
