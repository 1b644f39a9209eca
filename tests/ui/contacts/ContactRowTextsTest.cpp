/*
 * Checks the texts that CContactDrawing's BuildTexts gives for a row and the frame that
 * GetStatusFrame picks for its icon, without painting anything. Most cases are table entries: each
 * makes an item on the running fixture, sets the debug flag, and names the status line and weight
 * it expects. BuildTexts reports through its reference arguments, and the remaining tests call it
 * or GetStatusFrame directly. Expected strings such as Status 3 contain the status code, so a
 * wrong code shows up in the text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "contacts/CGroup.h"
#include "contacts/CMetaContact.h"
#include "tests/ui/contacts/ContactRowsFixture.h"

namespace test {
namespace {

// Its members are public because the lambdas in the case table stand outside the class and reach
// Group through a reference to the fixture.
class ContactRowTextsTest : public ContactRowsFixture {
public:
    // A group of `members` contacts, `online` of them online; the members live as long as the test.
    std::shared_ptr<BUDDY_::CGroup> Group(int members, int online, bool connected) {
        auto group = std::make_shared<BUDDY_::CGroup>(L"crew", m_lock);
        for (int i = 0; i < members; ++i) {
            // The first `online` members get status 2 and the rest 0, so Group(10, 3, true) has
            // members 0 to 2 online and gives 3/10.
            auto member = Contact(L"member" + std::to_wstring(i), i < online ? 2 : 0);
            group->AddMember(member);
            m_members.push_back(member);
        }
        group->SetConnected(connected);
        return group;
    }

    std::vector<std::shared_ptr<BUDDY_::CItem>> m_members;
};

// The item is made by a function and not stored, because the table is built before any fixture
// exists, while an item needs the fixture's lock, alerts and helpers.
struct TextCase {
    const char* name;
    std::function<std::shared_ptr<BUDDY_::CItem>(ContactRowTextsTest&)> make;
    bool debugStatus;
    const wchar_t* status;
    bool bold;
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Without it a
// failing case would be shown as the bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ContactRowTextCases : public ContactRowTextsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ContactRowTextCases, GiveTheStatusLineAndWeight) {
    const TextCase& c = GetParam();
    // The setting has to be in place before BuildTexts runs, and it is written for both values so
    // that each case states its own.
    m_settings->debugStatus = c.debugStatus;
    const auto item = c.make(*this);
    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    Drawing().BuildTexts(item, nullptr, false, name, status, record, bold);
    // The name ends in a blank even when no markers follow it, as the false in the call asks for
    // none.
    EXPECT_EQ(name, item->GetDisplayName() + L" ");
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(bold, c.bold);
}

// The group cases belong together: 3 of 10 online gives a bold 3/10, none of 4 online gives a
// plain Offline, and a disconnected group gives Offline too, even with 3 members online. The
// connection thus takes precedence over the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactRowTextCases,
    ::testing::Values(TextCase{"AContactsStatusName", [](ContactRowTextsTest& t) { return t.Contact(L"bob", 3); },
                               false, L"Status 3", false},
                      TextCase{"AContactsStatusMessage",
                               [](ContactRowTextsTest& t) {
                                   auto bob = t.Contact(L"bob");
                                   bob->SetStatusInfo(CStatusRecord{L"at lunch", 3});
                                   return bob;
                               },
                               false, L"at lunch", false},
                      TextCase{"AGroupWithThreeOfTenOnline",
                               [](ContactRowTextsTest& t) { return t.Group(10, 3, true); }, false, L"3/10", true},
                      TextCase{"AConnectedGroupWithNoneOnline",
                               [](ContactRowTextsTest& t) { return t.Group(4, 0, true); }, false, L"Offline", false},
                      TextCase{"ADisconnectedGroupAtStatusZero",
                               [](ContactRowTextsTest& t) { return t.Group(10, 3, false); }, false, L"Offline", false},
                      TextCase{"AChannel", [](ContactRowTextsTest& t) { return t.Channel(L"ops"); }, false,
                               L"Channel ops", true},
                      TextCase{"AMetaContact",
                               [](ContactRowTextsTest& t) {
                                   return std::make_shared<BUDDY_::CMetaContact>(L"partners", 4, t.m_lock);
                               },
                               false, L"Online: 4", false},
                      TextCase{"DebugStatusAtStatusZeroHasNoPrefix",
                               [](ContactRowTextsTest& t) { return t.Contact(L"bob", 0); }, true, L"Offline", false},
                      TextCase{"DebugStatusNamesFeaturesAndLanguage",
                               [](ContactRowTextsTest& t) {
                                   auto bob = t.Contact(L"bob");
                                   // The mask is 1 | 4 = 5, and its two bits give the two letters
                                   // after c:. The language follows after l:, and the usual status
                                   // text comes behind this prefix instead of being replaced by
                                   // it.
                                   bob->SetFeatureMask(1 | 4);
                                   bob->SetLanguage("fi");
                                   return bob;
                               },
                               true, L"c:OA,l:fi Status 2", false},
                      TextCase{"APendingAlertsTextInBold",
                               [](ContactRowTextsTest& t) {
                                   auto bob = t.Contact(L"bob");
                                   // A pending alert with a text takes the place of Status 2 and
                                   // turns the line bold.
                                   t.m_alerts.Add(bob, L"", L"call me", 1, {1}, {1}, 1, 2, "", "", "");
                                   return bob;
                               },
                               false, L"call me", true},
                      TextCase{"AnAlertWithoutTextKeepsTheStatus",
                               [](ContactRowTextsTest& t) {
                                   auto bob = t.Contact(L"bob");
                                   // This differs from the case above just in the empty text. An
                                   // alert must then change neither the line nor its weight, or
                                   // the row would show a blank status.
                                   t.m_alerts.Add(bob, L"", L"", 1, {1}, {1}, 1, 2, "", "", "");
                                   return bob;
                               },
                               false, L"Status 2", false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(ContactRowTextsTest, MarkersFollowTheNameOfASoloContactWithUnreadMessages) {
    const auto bob = Contact(L"bob");
    // The unread message is added before solo mode is turned on, yet the solo marker comes first
    // in the name: the order of the markers is fixed and does not follow the order of events.
    bob->AddUnreadId("7");
    m_solo->PromoteSolo(bob);
    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    Drawing().BuildTexts(bob, nullptr, true, name, status, record, bold);
    EXPECT_EQ(name, bob->GetDisplayName() + L" Solo mode on Got new messages ");
    EXPECT_EQ(record.code, 2);
    // The same strings are passed again while they still hold the first result. The name without
    // markers shows that BuildTexts replaces its output and does not append to it.
    Drawing().BuildTexts(bob, nullptr, false, name, status, record, bold);
    EXPECT_EQ(name, bob->GetDisplayName() + L" ");
}

TEST_F(ContactRowTextsTest, ADisconnectedGroupAtStatusZeroTakesFrameNineAndFramesPastTheStripOne) {
    // The second argument is the length of the strip. With 24 frames the disconnected group gets
    // 9, and a contact at status 3 gets its own status as the frame. With a strip of 1, status 3
    // lies past the end and the result falls back to 1.
    EXPECT_EQ(CContactDrawing::GetStatusFrame(Group(3, 0, false), 24), 9);
    EXPECT_EQ(CContactDrawing::GetStatusFrame(Contact(L"bob", 3), 24), Contact(L"bob", 3)->GetStatus());
    EXPECT_EQ(CContactDrawing::GetStatusFrame(Contact(L"bob", 3), 1), 1);
}

}  // namespace
}  // namespace test
