/*
 * Checks how the contact list reads the JSON list of the service. Most cases are rows of a table:
 * one parameterised test applies a row's text to a freshly reset list and hands the list to the
 * row's check. The tests after the table cover what needs more than one read or a result beside
 * the list itself: the hash, a malformed text after a good one, the items added and removed, the
 * manager flag, and the check of a cached text. ListText supplies the settings members a list
 * needs to have a hash, so a text that must lack them is written out in full.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CCrosslinkManager.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/Md5Text.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

// The members a list of the service carries beside its entries, so that its hash is kept.
const std::string kSettled = R"("settings":{},"channels_settings":[])";

// Puts the entries into the contact list and further members after the settings. With no entries
// and "v":2 as members it gives {"contact_list":[],"settings":{},"channels_settings":[],"v":2}.
std::string ListText(const std::string& entries, const std::string& members = {}) {
    return R"({"contact_list":[)" + entries + "]," + kSettled + (members.empty() ? "" : "," + members) + "}";
}

class BuddyListJsonRead : public test::BuddyListFixture {
protected:
    // Drops the manager flag, so a test that needs it calls ApplyServerList itself. The result is
    // false when the text is refused.
    bool Read(const std::string& text) {
        bool manager = false;
        return m_list->ApplyServerList(text, manager);
    }

    // Null both when nothing has the name and when the item found is no channel.
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) {
        return std::dynamic_pointer_cast<BUDDY_::CChannel>(m_list->FindMultiUserItem(name));
    }
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits; the check runs once the text has been read.
struct EdgeCase {
    const char* name;
    std::string text;
    std::function<void(BUDDY_::CBuddyList& list)> check;
};

// Found by googletest through the argument's type when it prints a parameter; without it a failure
// would show the bytes of the struct.
void PrintTo(const EdgeCase& edgeCase, std::ostream* out) {
    *out << edgeCase.name;
}

// A free function because the checks in the table are plain lambdas and cannot use the fixture's
// members.
std::shared_ptr<BUDDY_::CChannel> ChannelOf(BUDDY_::CBuddyList& list, const std::wstring& name) {
    return std::dynamic_pointer_cast<BUDDY_::CChannel>(list.FindMultiUserItem(name));
}

// Sorted by character code, so that expectations do not depend on the order in which the list
// collects its items. Capitals come before small letters: "Night shift", "Sales", "anna".
std::vector<std::wstring> ItemNames(BUDDY_::CBuddyList& list) {
    BUDDY_::CBuddyListSnapshot::Items items;
    list.CollectAll(items, false);
    std::vector<std::wstring> names;
    for (const auto& item : items) {
        names.push_back(item->GetName());
    }
    std::ranges::sort(names);
    return names;
}

// The texts are built during static initialisation, which runs in order of declaration within a
// file, so kSettled has to stay above this table.
const EdgeCase kEdgeCases[] = {
    {"TheSameContactTwiceInAnotherCaseIsHeldOnce", ListText(R"({"name":"Anna"},{"name":"ANNA"})"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(ItemNames(list), std::vector<std::wstring>{L"Anna"}); }},
    {"OnlyTrueOrTheExactTextTrueMakesAChannel",
     ListText(R"({"name":"a","channel":"True"},{"name":"b","channel":true},{"name":"c","channel":"true"})"),
     [](BUDDY_::CBuddyList& list) {
         // The text "True" with a capital is not taken as true, and the entry becomes an ordinary
         // contact.
         EXPECT_NE(list.FindBuddy(L"a"), nullptr);
         EXPECT_EQ(ChannelOf(list, L"a"), nullptr);
         EXPECT_NE(ChannelOf(list, L"b"), nullptr);
         EXPECT_NE(ChannelOf(list, L"c"), nullptr);
     }},
    {"TwoTagsMakeTwoGroups", ListText(R"({"name":"anna","tags":[{"name":"Sales"},"Night shift",{"name":""}]})"),
     [](BUDDY_::CBuddyList& list) {
         // A tag may be an object with a name or a plain text. The two groups are items beside the
         // contact, and the empty tag makes none.
         EXPECT_EQ(ItemNames(list), (std::vector<std::wstring>{L"Night shift", L"Sales", L"anna"}));
         // Groups are found whatever the letter case of the name asked for.
         ASSERT_NE(list.FindGroup(L"sales"), nullptr);
         EXPECT_EQ(list.FindGroup(L"sales")->GetMembers().size(), 1u);
         std::string text;
         list.WriteCacheJson(text, true, false);
         // A group is not written as an entry of its own. It lives on in its members' tags, which
         // are written as objects and sorted by name, not in the order they came in.
         EXPECT_EQ(text.find(R"({"name":"Sales","full_name")"), std::string::npos) << text;
         EXPECT_NE(text.find(R"("tags":[{"name":"Night shift"},{"name":"Sales"}])"), std::string::npos) << text;
     }},
    {"AListWithoutSettingsHasNoHash", R"({"contact_list":[],"channels_settings":[],"listhash":"abc"})",
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListHash(), ""); }},
    {"AListWithoutChannelSettingsHasNoHash", R"({"contact_list":[],"settings":{},"listhash":"abc"})",
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListHash(), ""); }},
    {"TheListsOwnHashIsKept", ListText("", R"("listhash":"abc")"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListHash(), "abc"); }},
    {"AnUnversionedListTakesPasshashAsTheSecuredPassword", ListText(R"({"name":"ops","channel":true,"passhash":"p"})"),
     [](BUDDY_::CBuddyList& list) {
         // Without a version the one password member, passhash, fills the secured password and the
         // hash stays empty.
         EXPECT_EQ(ChannelOf(list, L"ops")->GetSecuredPassword(), "p");
         EXPECT_EQ(ChannelOf(list, L"ops")->GetPasswordHash(), "");
     }},
    {"AVersionedListKeepsBothPasswordsApart",
     ListText(R"({"name":"ops","channel":true,"passhash":"h","secured_password":"s"})", R"("v":2)"),
     [](BUDDY_::CBuddyList& list) {
         // With an integer version each member goes to its own field. The version must be an
         // integer: in the next case 2.0 leaves the list unversioned.
         EXPECT_EQ(ChannelOf(list, L"ops")->GetSecuredPassword(), "s");
         EXPECT_EQ(ChannelOf(list, L"ops")->GetPasswordHash(), "h");
     }},
    {"ARealVersionDoesNotVersionTheList", ListText(R"({"name":"ops","channel":true,"passhash":"p"})", R"("v":2.0)"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(ChannelOf(list, L"ops")->GetSecuredPassword(), "p"); }},
    {"ATimeStampOfZeroTextIsNotTaken", ListText("", R"("clts":"0")"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListTimestamp(), 0); }},
    {"ATimeStampText", ListText("", R"("clts":"17")"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListTimestamp(), 17); }},
    {"ATimeStampNumber", ListText("", R"("clts":18)"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetListTimestamp(), 18); }},
    {"AFavouriteKeyOf31CharactersAddsNothing",
     ListText(R"({"name":"anna"})", R"("fav":[")" + BUDDY_::CItem::MakeBuddyKey(L"anna").substr(1) + R"("])"),
     [](BUDDY_::CBuddyList& list) { EXPECT_TRUE(list.GetFavourites()->GetMembers().empty()); }},
    {"AFavouriteKey", ListText(R"({"name":"anna"})", R"("fav":[")" + BUDDY_::CItem::MakeBuddyKey(L"anna") + R"("])"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(list.GetFavourites()->GetMembers().size(), 1u); }},
    {"AGainOfANameThatIsEmptyOnceTrimmedIsNotKept",
     ListText("", R"("ampl":[{"name":"   ","v":3},{"name":"\u0000x","v":2}])"),
     [](BUDDY_::CBuddyList& list) {
         // The first name is all blanks, and the second begins with a null character, at which the
         // converted name ends. Neither gain is kept, so the writer leaves out the whole member.
         std::string text;
         list.WriteCacheJson(text, true, false);
         EXPECT_EQ(text.find(R"("ampl")"), std::string::npos) << text;
     }},
    {"AMutedUserWhoseNameIsEmptyOnceConvertedIsNotKept",
     ListText(R"({"name":"ops","channel":true,"mcu":["\u0000x","dave"]})"),
     [](BUDDY_::CBuddyList& list) {
         // The unusable name is dropped from the muted users without taking dave with it.
         std::string text;
         list.WriteCacheJson(text, true, false);
         EXPECT_NE(text.find(R"("mcu":["dave"])"), std::string::npos) << text;
     }},
    {"EntriesWithoutANameAreSkipped",
     ListText(R"(5,{"name":""},{"name":3},{"full_name":"x"},{"name":"   "},{"name":"\u0000ann"},{"name":" bo "})"),
     [](BUDDY_::CBuddyList& list) { EXPECT_EQ(ItemNames(list), std::vector<std::wstring>{L"bo"}); }},
    {"ValuesOfTheWrongTypeAreSkippedOneByOne",
     ListText(R"({"name":"anna","full_name":7,"profile_ts":1.5,"tags":"x","awaiting_auth":1},)"
              R"({"name":"ops","channel":true,"connected":"FALSE","images":"false","passhash":4,"mcu":"bert"})",
              R"("fav":{},"ampl":[{"name":"anna","v":"3"},{"name":" anna ","v":-4}],"manager":"yes","clts":"x")"),
     [](BUDDY_::CBuddyList& list) {
         // A member of the wrong type is passed over as if it were absent, while its entry and the
         // rest of the list are still read.
         EXPECT_EQ(list.FindBuddy(L"anna")->GetFullName(), L"");
         EXPECT_TRUE(list.FindBuddy(L"anna")->ProfileTimestampEquals(0));
         EXPECT_EQ(list.FindBuddy(L"anna")->GetSortRank(), 5);
         EXPECT_FALSE(ChannelOf(list, L"ops")->IsConnected());
         EXPECT_FALSE(ChannelOf(list, L"ops")->AllowsImages());
         EXPECT_EQ(ChannelOf(list, L"ops")->GetSecuredPassword(), "");
         // The first gain is a text and is not taken. The second is a number, and its name " anna
         // " is trimmed before it is matched, which leaves -4.
         EXPECT_EQ(list.GetAmplification(L"anna"), -4);
         EXPECT_EQ(list.GetListTimestamp(), 0);
     }},
    {"ChannelSettingsSetTheFlagsAndConnectTheChannel",
     R"({"contact_list":[{"name":"ops","channel":true,"connected":false}],"settings":{},)"
     R"("channels_settings":[{"channel":"OPS","settings":{"no_disconnect":true,"allow_alerts":"true"}}]})",
     [](BUDDY_::CBuddyList& list) {
         // The settings name the channel "OPS" and the entry "ops", so the match ignores letter
         // case. The flags accept both true and the text "true", and a flag not given stays off.
         const auto channel = ChannelOf(list, L"ops");
         EXPECT_TRUE(channel->IsNoDisconnect());
         EXPECT_TRUE(channel->AllowsAlerts());
         EXPECT_FALSE(channel->IsListenOnly());
         // Connected although its own entry says "connected":false, so the settings have to be
         // applied after the entry.
         EXPECT_TRUE(channel->IsConnected());
     }},
};

// Joins the reading helpers to googletest's parameter interface, so that each row runs with a
// client and a list of its own.
class BuddyListEdgeCases : public BuddyListJsonRead, public ::testing::WithParamInterface<EdgeCase> {};

// The read is asserted first, since a check would otherwise judge a list that was never filled. An
// ASSERT inside a check leaves just that lambda.
TEST_P(BuddyListEdgeCases, Read) {
    ASSERT_TRUE(Read(GetParam().text)) << GetParam().text;
    GetParam().check(*m_list);
}

// Names the tests after their rows instead of numbering them, so one row can be run alone as
// List/BuddyListEdgeCases.Read/ATimeStampText.
INSTANTIATE_TEST_SUITE_P(List, BuddyListEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The digest covers the text exactly as it was received, so even a change in white space gives
// another hash. It is written as 32 characters.
TEST_F(BuddyListJsonRead, TheHashIsTheDigestOfTheWholeTextWithoutAHashOfItsOwn) {
    const std::string text = ListText(R"({"name":"anna"})");
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(m_list->GetListHash(), BUDDY_::Md5Text(text));
    EXPECT_EQ(m_list->GetListHash().size(), 32u);
}

// A refused text must leave no trace: each bad text is read over a good list, and the items, the
// hash, the ignore entries and the link manager are compared afterwards.
TEST_F(BuddyListJsonRead, AMalformedListKeepsTheListThatWasThere) {
    m_client.SetResult("GetUsername", std::string("me"));
    ASSERT_TRUE(Read(ListText(R"({"name":"anna"},{"name":"ops","channel":true})",
                              R"("listhash":"kept","ignore_list":[{"name":"spam"}],"crosslinks":[])")));
    // Kept as a pointer, so that a manager swapped for an equal new one is noticed too.
    const auto links = m_list->GetCrosslinkManager();
    const auto before = ItemNames(*m_list);
    struct Bad {
        std::string text;
        // Null where the test expects no particular log line.
        const wchar_t* logLine;
    };
    // The parser is strict, so a comment after the text or a comma before the closing brace is
    // enough to refuse it. A contact_list of null counts as missing, while an object in its place
    // is reported as the wrong type.
    const Bad bad[] = {
        {"not json", nullptr},
        {"[1]", nullptr},
        {R"({"contact_list":[]} // a comment)", nullptr},
        {R"({"contact_list":[],})", nullptr},
        {R"({"ignore_list":["troll"],"crosslinks":[]})", L"cl error: missing contacts node"},
        {R"({"contact_list":null})", L"cl error: missing contacts node"},
        {R"({"contact_list":{"name":"x"},"ignore_list":["troll"]})", L"cl error: contacts node type<7>"},
    };
    for (const Bad& text : bad) {
        // Two of the texts log the same line, so the test counts it before the read and expects
        // one more, not a fixed total.
        const std::size_t lines = text.logLine ? m_client.Log().Count(text.logLine) : 0;
        EXPECT_FALSE(Read(text.text)) << text.text;
        EXPECT_EQ(ItemNames(*m_list), before) << text.text;
        EXPECT_EQ(m_list->GetListHash(), "kept") << text.text;
        EXPECT_EQ(m_list->GetCrosslinkManager(), links) << text.text;
        EXPECT_TRUE(m_list->IsIgnored(L"spam", false));
        // Some bad texts carry an ignore list with this name. It must not get in, which means the
        // contact list has to be checked before any other member is applied.
        EXPECT_FALSE(m_list->IsIgnored(L"troll", false)) << text.text;
        if (text.logLine) {
            EXPECT_EQ(m_client.Log().Count(text.logLine), lines + 1) << text.text;
        }
    }
}

// Compares two successive lists. Items named in both, such as anna and ops, appear in neither
// result, even though anna has lost her tag.
TEST_F(BuddyListJsonRead, TheChangesOfAListReplyLeaveOutAChannelThatCameBack) {
    ASSERT_TRUE(Read(ListText(R"({"name":"anna","tags":["team"]},{"name":"bert"},{"name":"ops","channel":true})")));
    const auto ops = Channel(L"ops");
    bool manager = false;
    BUDDY_::CBuddyList::Items added;
    BUDDY_::CBuddyList::Items removed;
    ASSERT_TRUE(m_list->ApplyServerListWithChanges(
        ListText(R"({"name":"anna"},{"name":"Team","channel":true},{"name":"ops","channel":true},{"name":"cleo"})"),
        manager, added, removed));
    // Sorted because the order of the changes is not part of the test; "Team" comes before "cleo"
    // since capitals sort first.
    const auto names = [](const BUDDY_::CBuddyList::Items& items) {
        std::vector<std::wstring> result;
        for (const auto& item : items) {
            result.push_back(item->GetName());
        }
        std::ranges::sort(result);
        return result;
    };
    EXPECT_EQ(names(added), (std::vector<std::wstring>{L"Team", L"cleo"}));
    // The group "team" has lost its one member's tag, yet it is not reported among the removed
    // items.
    EXPECT_EQ(names(removed), std::vector<std::wstring>{L"bert"});
    // The channel is still the same object after the second read, so pointers held elsewhere to a
    // channel that came back stay valid.
    EXPECT_EQ(Channel(L"ops"), ops);
}

// The own item takes its name from the client's user name and its full name from the list. The
// manager flag is handed back through the argument and may be the text "true".
TEST_F(BuddyListJsonRead, TheManagerAndTheOwnItemComeFromTheList) {
    m_client.SetResult("GetUsername", std::string("me"));
    bool manager = false;
    ASSERT_TRUE(m_list->ApplyServerList(ListText("", R"("manager":"true","full_name":"Me Myself")"), manager));
    EXPECT_TRUE(manager);
    ASSERT_NE(m_list->GetOwnItem(), nullptr);
    EXPECT_EQ(m_list->GetOwnItem()->GetName(), L"me");
    EXPECT_EQ(m_list->GetOwnItem()->GetFullName(), L"Me Myself");
}

// The mark must be the integer 1: the real 1.0, the text "1" and the number 2 are all refused, and
// contact_list must be an array.
TEST_F(BuddyListJsonRead, TheCheckOfTheCacheAcceptsOnlyAListThisProgramWrote) {
    struct Check {
        const char* text;
        bool accepted;
    };
    const Check checks[] = {
        {R"({"##lcl##":1,"contact_list":[]})", true},
        {R"({"##lcl##":1.0,"contact_list":[]})", false},
        {R"({"##lcl##":"1","contact_list":[]})", false},
        {R"({"##lcl##":2,"contact_list":[]})", false},
        {R"({"##lcl##":1,"contact_list":{}})", false},
        {R"({"contact_list":[]})", false},
        {"[]", false},
        {"{", false},
    };
    for (const Check& check : checks) {
        EXPECT_EQ(m_list->CheckCachedList(check.text), check.accepted) << check.text;
    }
    // Counted after all the checks: the array at the root logs the first line and the cut-off text
    // the second, and the other refused texts add neither.
    EXPECT_EQ(m_client.Log().Count(L"local cl parser failure root type<6>"), 1u);
    EXPECT_EQ(m_client.Log().Count(L"local cl parse error: json parser failure ("), 1u);
}

}  // namespace
