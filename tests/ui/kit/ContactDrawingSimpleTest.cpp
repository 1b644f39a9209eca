/*
 * Checks the simple contact row in three steps: its height for each mode, the zones it lays out,
 * and the texts and pixels it draws. The recording client answers the drawing's questions with
 * canned results, so no real client runs. The last test draws two contacts that differ only in
 * activity and compares the rows pixel by pixel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CrosslinkInfo.h"
#include "foundation/CCustomization.h"
#include "platform/toolkit/text/Font.h"
#include "tests/support/DrawingSurface.h"
#include "tests/support/RecordingClient.h"
#include "ui/kit/rows/CContactDrawingSimple.h"

namespace {

// The pickers' rows over the recording client with the program's own status strips.
class ContactDrawingSimpleTest : public ::testing::Test {
protected:
    ContactDrawingSimpleTest() {
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        // The client gets a pointer to the fixture's own queue, so an alert a test adds to
        // m_alerts later is seen by the drawing.
        m_client.SetResult<&CClient::GetCallAlertQueue>(&m_alerts);
        m_client.On<&CClient::GetStatusName>([](const int& code) { return L"Status " + std::to_wstring(code); });
    }
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
        contact->SetStatusInfo(CStatusRecord{L"", 2});
        return contact;
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    test::RecordingClient m_client;
    CCallAlertQueue m_alerts;
};

TEST_F(ContactDrawingSimpleTest, TheRowHeightFollowsTheModesStrip) {
    // The strip's icon height plus padding: 24 for the first mode, 36 for the second.
    EXPECT_EQ(CContactDrawingSimple(m_client, true).GetRowHeight(), 16 + 8);
    EXPECT_EQ(CContactDrawingSimple(m_client, false).GetRowHeight(), 32 + 4);
}

TEST_F(ContactDrawingSimpleTest, OnlyTheIconTextAndLogoAreLaidOut) {
    const CContactDrawingSimple drawing(m_client, false);
    CContactDrawingSimple::Zones zones;
    // The row is 36 high, as the 32-pixel mode asks. The text starts at 40: 4 before the icon, 32
    // for it and 4 after.
    drawing.Layout({0, 0, 200, 36}, Contact(L"bob"), zones);
    EXPECT_EQ(zones.icon.left, 4);
    EXPECT_EQ(zones.icon.bottom - zones.icon.top, 32);
    EXPECT_EQ(zones.text.left, 32 + 8);
    EXPECT_EQ(zones.text.right, 200 - 4) << "no badge is reserved";
    EXPECT_EQ(zones.logo.right, zones.logo.left);

    const auto link = std::make_shared<CrosslinkInfo>();
    const auto partner = Contact(L"dave");
    // The crosslink alone makes the logo zone appear, and the text gives up the space: it now ends
    // 4 before the logo instead of at 196.
    partner->SetCrosslink(link);
    drawing.Layout({0, 0, 200, 36}, partner, zones);
    EXPECT_EQ(zones.logo.top, zones.icon.top);
    EXPECT_EQ(zones.logo.right, 200 - 4);
    EXPECT_EQ(zones.text.right, zones.logo.left - 4);
}

TEST_F(ContactDrawingSimpleTest, TheRowsTextsAreTheContactListsAndItDrawsNoBadges) {
    CContactDrawingSimple drawing(m_client, true);
    drawing.SetFonts(plat::GetStockFont(plat::DEFAULT_GUI_FONT), nullptr);
    const auto bob = Contact(L"bob");
    // A queued alert for the contact puts its message in place of the status text and makes the
    // row bold.
    m_alerts.Add(bob, L"", L"call me", 1, {1}, {1}, 1, 2, "", "", "");
    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    drawing.BuildTexts(bob, false, name, status, record, bold);
    EXPECT_EQ(status, L"call me");
    EXPECT_TRUE(bold);

    const auto plain = Contact(L"carol");
    // Same name and status as `plain`, so a differing pixel can only come from the unread id or
    // the two activity flags set below.
    const auto busy = Contact(L"carol");
    busy->AddUnreadId("1");
    busy->SetOutgoingRecipient(true);
    busy->SetIncomingActivity(true);
    test::DrawingSurface plainRow(200, 24);
    test::DrawingSurface busyRow(200, 24);
    drawing.DrawItem(plain, nullptr, plainRow.dc(), {0, 0, 200, 24}, true, false, false, true, false, nullptr);
    drawing.DrawItem(busy, nullptr, busyRow.dc(), {0, 0, 200, 24}, true, false, false, true, false, nullptr);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 200; ++x) {
            // ASSERT stops at the first differing pixel instead of reporting up to 200 × 24 = 4800
            // failures.
            ASSERT_EQ(plainRow.At(x, y), busyRow.At(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
