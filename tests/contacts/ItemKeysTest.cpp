/*
 * Checks the text keys that identify items: the MD5, in hex, of the lower-cased UTF-8 name
 * followed by a suffix for the item's kind. The key makers are compared with digests computed
 * here, and then the items and the search probe are compared with the key makers. The last test
 * covers sort keys, which follow the display name instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CContactSearch.h"
#include "contacts/CGroup.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/CMetaContact.h"
#include "contacts/CSubChannel.h"
#include "foundation/HexMd5.h"

namespace {

using namespace BUDDY_;

std::string Md5Of(const std::string& bytes) {
    return Md5Hex(bytes.data(), bytes.size());
}

class ItemKeys : public ::testing::Test {
protected:
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

TEST_F(ItemKeys, AreTheMd5OfTheLowerCasedUtf8NameWithTheKindsSuffix) {
    EXPECT_EQ(CItem::MakeBuddyKey(L"Alice"), Md5Of("alice"));
    // The two literals join into one text, the name followed by the suffix with its single
    // backslash. The suffix keeps a channel apart from a buddy of the same name, whose key has
    // none.
    EXPECT_EQ(CItem::MakeChannelKey(L"Alice"), Md5Of("alice"
                                                     "channel\\"));
    EXPECT_EQ(CItem::MakeGroupKey(L"Alice"), Md5Of("alice"
                                                   "group\\"));
    EXPECT_EQ(CItem::MakeSubChannelKey(L"Alice"), Md5Of("alice"
                                                        "sub\\"));
    EXPECT_EQ(CItem::MakeBuddyKey(L"J\u00f6rg"), Md5Of("j\xc3\xb6rg"));
    EXPECT_EQ(CItem::MakeBuddyKey(L""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CItem::MakeBuddyKey(L"Alice").size(), 32u);
}

TEST_F(ItemKeys, NamesDifferingOnlyInAsciiCaseShareAKeyWhileKindsNeverDo) {
    EXPECT_EQ(CItem::MakeBuddyKey(L"ALICE"), CItem::MakeBuddyKey(L"alice"));
    EXPECT_EQ(CItem::MakeChannelKey(L"Ops Room"), CItem::MakeChannelKey(L"ops room"));
    EXPECT_NE(CItem::MakeBuddyKey(L"ops"), CItem::MakeChannelKey(L"ops"));
    EXPECT_NE(CItem::MakeChannelKey(L"ops"), CItem::MakeGroupKey(L"ops"));
}

TEST_F(ItemKeys, EachKindComputesItsOwnKey) {
    EXPECT_EQ(CBuddy(L"Ops", m_lock).GetKey(), CItem::MakeBuddyKey(L"ops"));
    // A meta contact has the same key as a buddy of that name, so the key alone cannot tell the
    // two apart.
    EXPECT_EQ(CMetaContact(L"Ops", 1, m_lock).GetKey(), CItem::MakeBuddyKey(L"ops"));
    EXPECT_EQ(CChannel(L"Ops", 1, m_lock).GetKey(), CItem::MakeChannelKey(L"ops"));
    EXPECT_EQ(CGroup(L"Ops", m_lock).GetKey(), CItem::MakeGroupKey(L"ops"));
    EXPECT_EQ(CHiddenGroup(L"##Favourites##", m_lock, nullptr).GetKey(), CItem::MakeGroupKey(L"##favourites##"));
    // A sub channel is given a kind, not a name; its name follows from the kind and its key from
    // that name.
    const CSubChannel moderators(CChannel::kModerators, m_lock);
    EXPECT_EQ(moderators.GetName(), L"Moderators");
    EXPECT_EQ(moderators.GetKey(), CItem::MakeSubChannelKey(L"moderators"));
    const std::wstring id = L"C##0123456789abcdef0123456789ABCDEF";
    // An ad hoc item uses its id as the key, neither hashed nor lower-cased.
    EXPECT_EQ(CAdHoc(id, m_lock).GetKey(), "C##0123456789abcdef0123456789ABCDEF");
}

TEST_F(ItemKeys, TheProbeTakesTheKeyOfTheKindItStandsFor) {
    CContactSearch probe(m_lock);
    // The first flag asks for a channel and the second for a group; with both set, the group wins.
    // Each call replaces the key and kind of the one before, so a single probe can be used again.
    probe.SetText(L"Ops", false, false);
    EXPECT_EQ(probe.GetKey(), CItem::MakeBuddyKey(L"Ops"));
    EXPECT_TRUE(probe.IsContactItem());
    EXPECT_FALSE(probe.IsMultiUser());
    probe.SetText(L"Ops", true, false);
    EXPECT_EQ(probe.GetKey(), CItem::MakeChannelKey(L"Ops"));
    EXPECT_TRUE(probe.IsMultiUser());
    probe.SetText(L"Ops", true, true);
    EXPECT_EQ(probe.GetKey(), CItem::MakeGroupKey(L"Ops"));
    EXPECT_FALSE(probe.IsContactItem());
    EXPECT_TRUE(probe.IsGroup());
    EXPECT_EQ(probe.GetDisplayName(), L"Ops");
    EXPECT_EQ(probe.GetSortRank(), 101);
}

TEST_F(ItemKeys, SortKeysOrderDisplayNamesIgnoringCase) {
    CBuddy bob(L"bob", m_lock);
    CBuddy alice(L"ALICE", m_lock);
    EXPECT_LT(alice.GetSortKey(), bob.GetSortKey());
    // The full name replaces the name for display, and the sort key follows it. Aaron against
    // ALICE really tests the case rule: compared by character codes, the lower-case a would come
    // after the capital L and reverse the order.
    bob.SetFullName(L"Aaron");
    EXPECT_LT(bob.GetSortKey(), alice.GetSortKey());
}

}  // namespace
