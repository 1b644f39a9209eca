#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/contacts/BuddyListFixture.h"

// What a read of the list text does and in which order: the items it keeps and makes, the added and removed lists,
// the groups' members and the cache text written afterwards. The reader may find its way there faster, never
// elsewhere.

namespace {

const std::string kBuddyListReadOrderSettled = R"(],"settings":{},"channels_settings":[]})";

// The name of each item, with a mark of its kind, in the order given.
std::vector<std::wstring> Described(const BUDDY_::CBuddyListSnapshot::Items& items) {
    std::vector<std::wstring> names;
    for (const auto& item : items) {
        names.push_back((item->IsGroup()       ? L"group "
                         : item->IsMultiUser() ? L"channel "
                                               : L"contact ") +
                        item->GetName());
    }
    return names;
}

class BuddyListReadOrder : public test::BuddyListFixture {
protected:
    void Read(const std::string& entries, bool full) {
        bool manager = false;
        m_added.clear();
        m_removed.clear();
        ASSERT_TRUE(m_list->ReadListJson(R"({"contact_list":[)" + entries + kBuddyListReadOrderSettled, manager, full,
                                         m_added, m_removed));
    }

    BUDDY_::CBuddyListSnapshot::Items Items() const {
        BUDDY_::CBuddyListSnapshot::Items items;
        m_list->CollectAll(items, false);
        return items;
    }

    std::vector<std::wstring> Members(const std::wstring& group) const {
        const auto found = m_list->FindGroup(group);
        return found ? Described(std::dynamic_pointer_cast<BUDDY_::CGroup>(found)->GetMembers())
                     : std::vector<std::wstring>{};
    }

    std::string Cache() const {
        std::string text;
        m_list->WriteCacheJson(text, false, false);
        return text;
    }

    BUDDY_::CBuddyList::Items m_added;
    BUDDY_::CBuddyList::Items m_removed;
};

// The list holds its items in key order, whatever the order of the entries.
TEST_F(BuddyListReadOrder, TheItemsStandInKeyOrder) {
    std::string entries;
    for (int i = 0; i < 300; ++i) {
        entries += R"({"name":"user-)" + std::to_string((i * 37) % 300) + R"(","tags":["t)" + std::to_string(i % 7) +
                   R"("]},{"name":"room-)" + std::to_string(i) + R"(","channel":true},)";
    }
    entries += R"({"name":"last"})";
    Read(entries, true);
    const auto items = Items();
    EXPECT_EQ(items.size(), 300u + 300u + 7u + 1u);
    EXPECT_TRUE(std::ranges::is_sorted(items, [](const auto& a, const auto& b) { return a->GetKey() < b->GetKey(); }));
    EXPECT_EQ(m_list->GetCount(), static_cast<int>(items.size()));
    EXPECT_EQ(m_added.size(), items.size());
    EXPECT_EQ(Members(L"t0").size(), 43u);
}

// A second read in full takes back the items and groups that are named again, makes the others, and reports in
// entry order what it made (each new group after the entry whose tag made it) and in key order what it dropped.
// A name that comes again in another case is held once, as its first entry has it; the later entry is still made
// and still joins the groups of its tags.
TEST_F(BuddyListReadOrder, ASecondReadTakesBackWhatItNamesAndReportsTheRestInOrder) {
    Read(R"({"name":"anna","tags":["team"]},{"name":"bert"},{"name":"ops","channel":true},{"name":"dora"})", true);
    const auto anna = m_list->FindBuddy(L"anna");
    const auto ops = m_list->FindMultiUserItem(L"ops");
    const auto team = m_list->FindGroup(L"team");
    ASSERT_TRUE(anna && ops && team);

    Read(R"({"name":"zed","tags":["Team","new"]},{"name":"Anna","tags":["team"]},{"name":"ANNA","tags":["odd"]},)"
         R"({"name":"ops","channel":true},{"name":"ops"},{"name":"cleo","tags":["NEW"]})",
         true);

    EXPECT_EQ(Described(m_added), (std::vector<std::wstring>{L"contact zed", L"group new", L"contact ANNA",
                                                             L"group odd", L"contact ops", L"contact cleo"}));
    auto removed = Described(m_removed);
    EXPECT_EQ(removed.size(), 2u);
    std::ranges::sort(removed);
    EXPECT_EQ(removed, (std::vector<std::wstring>{L"contact bert", L"contact dora"}));
    const std::string bertKey = BUDDY_::CItem::MakeBuddyKey(L"bert");
    const std::string doraKey = BUDDY_::CItem::MakeBuddyKey(L"dora");
    EXPECT_EQ(m_removed.front()->GetKey(), std::min(bertKey, doraKey));

    EXPECT_EQ(m_list->FindBuddy(L"anna"), anna);
    EXPECT_EQ(anna->GetName(), L"Anna");
    EXPECT_EQ(m_list->FindMultiUserItem(L"ops"), ops);
    EXPECT_EQ(m_list->FindGroup(L"team"), team);
    EXPECT_EQ(team->GetName(), L"team");

    auto items = Described(Items());
    std::ranges::sort(items);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"channel ops", L"contact Anna", L"contact cleo", L"contact ops",
                                                L"contact zed", L"group new", L"group odd", L"group team"}));
    EXPECT_EQ(Members(L"team"), (std::vector<std::wstring>{L"contact zed", L"contact Anna"}));
    EXPECT_EQ(Members(L"new"), (std::vector<std::wstring>{L"contact zed", L"contact cleo"}));
    EXPECT_EQ(Members(L"odd"), (std::vector<std::wstring>{L"contact ANNA"}));
}

// The cache text lists the entries in key order, each as it was read.
TEST_F(BuddyListReadOrder, TheCacheTextFollowsTheKeyOrder) {
    Read(R"({"name":"cleo","full_name":"Cleo C"},{"name":"ops","channel":true,"connected":false},)"
         R"({"name":"anna","tags":["team"]},{"name":"Cleo"},{"name":"bert","awaiting_auth":"true"})",
         true);
    std::vector<std::pair<std::string, std::string>> entries = {
        {BUDDY_::CItem::MakeBuddyKey(L"cleo"), R"({"name":"cleo","full_name":"Cleo C","tags":[]})"},
        {BUDDY_::CItem::MakeChannelKey(L"ops"),
         R"({"name":"ops","full_name":"","tags":[],"channel":true,"connected":false})"},
        {BUDDY_::CItem::MakeBuddyKey(L"anna"), R"({"name":"anna","full_name":"","tags":[{"name":"team"}]})"},
        {BUDDY_::CItem::MakeBuddyKey(L"bert"), R"({"name":"bert","full_name":"","awaiting_auth":"true","tags":[]})"},
    };
    std::ranges::sort(entries);
    std::string expected = R"({"contact_list":[)";
    for (const auto& [key, entry] : entries) {
        expected += entry + (key == entries.back().first ? "" : ",");
    }
    expected += R"(],"ignore_list":[]})";
    EXPECT_EQ(Cache(), expected);
}

}  // namespace
