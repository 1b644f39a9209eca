/*
 * Sends points in a row's zones to CContactDrawing's OnClick, OnDoubleClick and HitTest, then
 * checks the return value and the calls recorded by the fixture's client. A typical test puts a
 * contact into the state that gives it a badge, computes the zones of row 0 in a live list view
 * with LiveLayout, and clicks the centre of one. The handlers get a point, the list and the items
 * but no layout, so the zones they work out must agree with the test's. State that brings up a
 * badge therefore has to be set before LiveLayout runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/ui/contacts/ContactRowsFixture.h"

namespace test {
namespace {

// Compact rows of a list of three, clicked where the zones are: what the row asks of the controller.
class ContactRowClicksTest : public ContactRowsFixture {
protected:
    ContactRowClicksTest() { Drawing().SetCompact(true); }

    // Row 0 widened to the list's client width, laid out as a live row.
    RowLayout LiveLayout(const std::shared_ptr<BUDDY_::CItem>& item, const std::shared_ptr<BUDDY_::CItem>& shown,
                         bool replayShown) {
        // LVM_GETITEMRECT reads the wanted portion of the item from the rectangle's left field
        // before it overwrites the rectangle, so the first member has to go in as LVIR_BOUNDS.
        plat::RECT row{plat::LVIR_BOUNDS};
        m_list.Send(plat::LVM_GETITEMRECT, 0, reinterpret_cast<plat::LPARAM>(&row));
        plat::RECT client;
        plat::GetClientRect(m_list.List(), &client);
        row.left = client.left;
        row.right = client.right;
        RowLayout layout;
        Drawing().Layout(row, item, shown, true, true, true, replayShown, CContactDrawing::IsSolo(item),
                         CContactDrawing::IsMuted(item, shown), layout);
        return layout;
    }
    static plat::POINT Centre(const plat::RECT& zone) {
        return {(zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2};
    }
    // An empty zone means that the row shows no such badge, and its centre would be an arbitrary
    // point. The expectation reports that case, so a false result is not mistaken for a click that
    // was merely ignored.
    bool Click(const plat::RECT& zone, const std::shared_ptr<BUDDY_::CItem>& item,
               const std::shared_ptr<BUDDY_::CItem>& shown = nullptr) {
        EXPECT_FALSE(plat::IsRectEmpty(&zone));
        return Drawing().OnClick(Centre(zone), m_list.List(), item, shown, true);
    }

    ListViewHost m_list{plat::LVS_OWNERDRAWFIXED, 3};
};

TEST_F(ContactRowClicksTest, TheOutgoingZoneStopsTheMessageToTheContactAndReleasesTheButtonOnlyWhenNoneIsLeft) {
    const auto bob = Contact(L"bob");
    bob->SetOutgoingRecipient(true);
    const RowLayout layout = LiveLayout(bob, nullptr, false);
    // The client's answer decides about the button: with false the click is still handled but
    // m_releases stays 0, with true the same click raises it to 1. One layout serves both clicks,
    // since bob remains an outgoing recipient in between.
    m_client.SetResult<&CClient::StopMessageOutTo>(false);
    EXPECT_TRUE(Click(layout.outgoing, bob));
    EXPECT_EQ(m_releases, 0);
    m_client.SetResult<&CClient::StopMessageOutTo>(true);
    EXPECT_TRUE(Click(layout.outgoing, bob));
    EXPECT_EQ(m_releases, 1);
    EXPECT_EQ(m_client.Calls<&CClient::StopMessageOutTo>(), 2u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::StopMessageOutTo>()), bob);
}

TEST_F(ContactRowClicksTest, TheIncomingAndNewMessagesZonesPlayTheContactsMessages) {
    const auto bob = Contact(L"bob");
    bob->SetIncomingActivity(true);
    bob->AddUnreadId("4");
    const RowLayout layout = LiveLayout(bob, nullptr, false);
    EXPECT_TRUE(Click(layout.incoming, bob));
    EXPECT_TRUE(Click(layout.newMessages, bob));
    // The journal is compared as a whole vector, so the order of the two calls counts as well as
    // their number: one click, one call.
    EXPECT_EQ(m_client.Journal({"PlayIncomingNow", "OpenNextMessage"}),
              (std::vector<std::string>{"PlayIncomingNow", "OpenNextMessage"}));
}

TEST_F(ContactRowClicksTest, AnEmergencySoloBadgeOpensTheEmergencyListAndAPlainOneStopsSoloMode) {
    const auto bob = Contact(L"bob");
    m_solo->AddEmergencyParticipant(bob, "em1");
    ASSERT_TRUE(CContactDrawing::IsSolo(bob));
    // The click is consumed and opens the list, yet solo mode has to be still active afterwards.
    EXPECT_TRUE(Click(LiveLayout(bob, nullptr, false).solo, bob));
    EXPECT_EQ(m_client.Calls<&CClient::ShowEmergencyList>(), 1u);
    EXPECT_TRUE(m_solo->IsActive()) << "an emergency's solo mode is not the user's to end";

    // The emergency has to end before carol is promoted, so that her badge is a plain one. The
    // list's call count staying at 1 below shows that her click took the other path.
    m_solo->StopEmergency();
    const auto carol = Contact(L"carol");
    m_solo->PromoteSolo(carol);
    EXPECT_TRUE(Click(LiveLayout(carol, nullptr, false).solo, carol));
    EXPECT_FALSE(m_solo->IsActive());
    EXPECT_EQ(m_client.Calls<&CClient::ShowEmergencyList>(), 1u);
}

TEST_F(ContactRowClicksTest, TheMutedBadgeInAShownChannelUnmutesTheUserThereOnly) {
    const auto bob = Contact(L"bob");
    const auto ops = Channel(L"ops");
    const auto news = Channel(L"news");
    // Bob is muted in both channels so that unmuting him in the shown one can be told apart from
    // unmuting him everywhere: after the click ops has let him go and news has not.
    ops->AddUserMutedLocally(L"bob");
    news->AddUserMutedLocally(L"bob");
    const RowLayout outside = LiveLayout(bob, nullptr, false);
    EXPECT_TRUE(plat::IsRectEmpty(&outside.muted)) << "not muted outside the channel";
    EXPECT_TRUE(Click(LiveLayout(bob, ops, false).muted, bob, ops));
    EXPECT_FALSE(ops->IsUserMutedLocally(L"bob"));
    EXPECT_TRUE(news->IsUserMutedLocally(L"bob"));
    EXPECT_FALSE(bob->IsMuted());
}

TEST_F(ContactRowClicksTest, WhereTheHistoryButtonWouldBeOnAnUnselectedRowNothingHappens) {
    const auto bob = Contact(L"bob");
    // The button's place comes from a layout that is asked to show it. The layout of the
    // unselected row leaves that zone empty, so it has no centre to click.
    const plat::RECT button = LiveLayout(bob, nullptr, true).replay;
    const RowLayout unselected = LiveLayout(bob, nullptr, false);
    EXPECT_TRUE(plat::IsRectEmpty(&unselected.replay));
    EXPECT_FALSE(Click(button, bob));
    EXPECT_EQ(m_client.Calls<&CClient::ShowHistory>(), 0u);

    // Selecting row 0 in the list is the one change between the two clicks at the same point.
    // OnClick must thus take the selection from the list, as nothing in its arguments tells it.
    m_list.SetState(0, plat::LVIS_SELECTED, plat::LVIS_SELECTED);
    EXPECT_TRUE(Click(button, bob));
    EXPECT_EQ(m_client.Calls<&CClient::ShowHistory>(), 1u);
}

TEST_F(ContactRowClicksTest, TheStatusIconAndTheNameTakeNoClick) {
    const auto bob = Contact(L"bob");
    const RowLayout layout = LiveLayout(bob, nullptr, false);
    EXPECT_FALSE(Click(layout.icon, bob));
    EXPECT_FALSE(Click(layout.text, bob));
    // These two call OnClick directly, because Click would always pass the list. A missing list or
    // a missing item has to give false.
    EXPECT_FALSE(Drawing().OnClick(Centre(layout.icon), nullptr, bob, nullptr, true));
    EXPECT_FALSE(Drawing().OnClick(Centre(layout.icon), m_list.List(), nullptr, nullptr, true));
}

TEST_F(ContactRowClicksTest, ADoubleClickOnTheNameOfAContactThatTakesTextsOpensItsConversation) {
    const auto bob = Contact(L"bob");
    const plat::POINT name = Centre(LiveLayout(bob, nullptr, false).text);
    EXPECT_FALSE(Drawing().OnDoubleClick(name, m_list.List(), bob, nullptr)) << "bob takes no texts yet";
    // The point, the list and the contact stay the same for both double-clicks, so the changed
    // result is down to the features alone.
    bob->SetFeatures(0x200);
    EXPECT_TRUE(Drawing().OnDoubleClick(name, m_list.List(), bob, nullptr));
    EXPECT_EQ(m_client.Calls<&CClient::ShowItemInChat>(), 1u);
    const auto [item, activate] = m_client.LastArgs<&CClient::ShowItemInChat>();
    EXPECT_EQ(item, bob);
    EXPECT_TRUE(activate);
    // Bob takes texts by now, so this false is due to the icon's zone and not to his features.
    EXPECT_FALSE(Drawing().OnDoubleClick(Centre(LiveLayout(bob, nullptr, false).icon), m_list.List(), bob, nullptr));
}

TEST_F(ContactRowClicksTest, HoverFollowsTheZonesAndLeavingTheRowsForgetsTheRow) {
    const auto bob = Contact(L"bob");
    const auto ops = Channel(L"ops");
    ops->AddUserMutedLocally(L"bob");
    RowHover hover;
    Drawing().HitTest(Centre(LiveLayout(bob, ops, false).muted), m_list.List(), bob, ops, hover);
    EXPECT_EQ(hover.index, 0);
    EXPECT_TRUE(hover.muted);
    // The hover still holds row 0 and the muted flag from the call above. Comparing it with a
    // fresh RowHover shows that HitTest resets every compared field when the point hits no row,
    // instead of leaving old values behind.
    Drawing().HitTest({5, 95}, m_list.List(), bob, ops, hover);
    EXPECT_EQ(hover, RowHover{}) << "below the last row";
}

}  // namespace
}  // namespace test
