/*
 * Checks the history items that record events in a channel or conversation: the sentence they
 * display, how they are stored and read back, and which contact they belong to. An event is built
 * from a channel, a target, the name of whoever acted and an action number that selects the
 * sentence. The sentences must be loaded through LoadActionTexts before display text is asked for,
 * which the fixture does for each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryChannelMgmt.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/ItemDatabaseFixture.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace {

using history_test::Describe;

constexpr int kMutedSet = 8;
constexpr int kConversationInvite = 16;

// Events with the built-in English sentences loaded, as the history window loads them.
class ChannelEventTest : public history_test::ItemDatabaseFixture {
protected:
    // The clock is fixed so that results do not depend on when the test runs. The language object
    // ends with this constructor, so later display calls rely on what LoadActionTexts kept from
    // its section.
    ChannelEventTest() {
        m_clock->SetUnixMs(1700000000000);
        LNG::CLanguageMngWin32 language(m_languages.Path().wstring(), &m_client, L"talvik");
        CHistoryChannelMgmt::LoadActionTexts(*language.GetSection("history"));
    }

    // The last argument asks for the sentence. With false, only the period part comes back, as the
    // test of the full stop shows.
    std::wstring Body(const CHistoryChannelMgmt& event) const { return event.GetDisplayText(m_units, false, true); }

    test::TempFolder m_languages;
    test::RecordingClient m_client;
    const CucooClock m_units;
    history_test::Contacts m_contacts;
    // Must stay below m_contacts, since members are initialised in the order they are declared and
    // this one is made by it.
    std::shared_ptr<BUDDY_::CChannel> m_night = m_contacts.MakeChannel(L"Night");
};

TEST_F(ChannelEventTest, ThePeriodReplacesTheSentencesFullStop) {
    CHistoryChannelMgmt event(*m_night, L"bob", L"", kMutedSet);
    EXPECT_EQ(Body(event), L"User bob was prohibited from talking.");
    // The period is in seconds: 7200 / 3600 gives 2 hours. The later 7320 is 2 hours and 2 minutes
    // and reads the same.
    event.SetExpiry(plat::FILETIME{133000000000000000ULL}, 7200);
    EXPECT_EQ(Body(event), L"User bob was prohibited from talking (for 2 hours)");
    // The duration names its largest unit alone.
    event.SetExpiry(plat::FILETIME{133000000000000000ULL}, 7320);
    EXPECT_EQ(Body(event), L"User bob was prohibited from talking (for 2 hours)");
    EXPECT_EQ(event.GetDisplayText(m_units, false, false), L" (for 2 hours)");
}

TEST_F(ChannelEventTest, TheSentenceNamesTheTargetAndWhoActed) {
    // Each case holds the action, the target, who acted and the expected sentence. An empty actor
    // reads as "you", some sentences ignore one or both names, and actions 19 and -1 give empty
    // text.
    const std::tuple<int, const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {kConversationInvite, L"", L"", L"you added you to the conversation"},
        {kConversationInvite, L"", L"carol", L"carol added you to the conversation"},
        {17, L"", L"carol", L"carol updated the conversation"},
        {0, L"bob", L"carol", L"User bob blocked."},
        {0, L"", L"carol", L"User $s blocked."},
        {13, L"bob", L"", L"Incoming emergency!"},
        {19, L"bob", L"carol", L""},
        {-1, L"bob", L"carol", L""},
    };
    for (const auto& [action, target, onBehalf, sentence] : cases) {
        const CHistoryChannelMgmt event(*m_night, target, onBehalf, action);
        EXPECT_EQ(Body(event), sentence) << action;
        // An event counts as incoming exactly when somebody else is named as acting. The
        // conversion to wstring makes this compare characters, as two plain pointers would compare
        // addresses.
        EXPECT_EQ(event.IsIncoming(), std::wstring(onBehalf) != L"") << action;
    }
    EXPECT_TRUE(CHistoryChannelMgmt::IsEmergencyOrConversationEvent(13));
    EXPECT_FALSE(CHistoryChannelMgmt::IsEmergencyOrConversationEvent(12));
}

// An event has no JSON form; in the database its expiry is the raw FILETIME, stored only with a period.
TEST_F(ChannelEventTest, AnEventReadsBackFromTheDatabaseButHasNoJsonForm) {
    // The two events cover both stored forms, one with target, actor and period and one with none
    // of them.
    CHistoryChannelMgmt muted(*m_night, L"bob", L"carol", kMutedSet);
    muted.SetExpiry(plat::FILETIME{133000000000000000ULL}, 3600);
    CHistoryChannelMgmt left(*m_night, L"", L"", 18);
    for (CHistoryChannelMgmt* event : {&muted, &left}) {
        Insert(*event);
        // Loads into a default-constructed event, so whatever matches below came from the database
        // and not from the original.
        const auto back = Load(std::make_unique<CHistoryChannelMgmt>(), event->GetHistoryId());
        EXPECT_EQ(Describe(*back), Describe(*event));
        EXPECT_EQ(back->GetAction(), event->GetAction());
        EXPECT_EQ(back->GetOnBehalf(), event->GetOnBehalf());
        EXPECT_EQ(back->GetPeriod(), event->GetPeriod());
        EXPECT_EQ(back->GetExpire().value, event->GetExpire().value);
        EXPECT_EQ(history_test::ItemJson(*event), "{}");
        EXPECT_FALSE(back->FromJson(history_test::ParseJson(R"({"in":1,"time":"0102030405060708"})")));
    }
    // The target is stored in AuthorInChannel and the actor in OnBehalf. Type 6 is the number for
    // which the item factory makes this class.
    EXPECT_EQ(Column("Type, Channel, Expire, Period, OnBehalf, AuthorInChannel", muted.GetHistoryId()),
              (std::vector<history_test::Row>{{"I:6", "I:1", "I:133000000000000000", "I:3600", "T:carol", "T:bob"}}));
    // Without a period both Expire and Period are NULL. An empty actor is stored as empty text,
    // but an empty target as NULL.
    EXPECT_EQ(Column("Expire, Period, OnBehalf, AuthorInChannel", left.GetHistoryId()),
              (std::vector<history_test::Row>{{"NULL", "NULL", "T:", "NULL"}}));
}

TEST_F(ChannelEventTest, AnEventBelongsToItsChannelAndIsAlwaysRead) {
    const auto conversation = m_contacts.MakeConversation(L"C##0123456789abcdef0123456789abcdef", L"Team talk");
    const CHistoryChannelMgmt invited(*conversation, L"", L"carol", kConversationInvite);
    EXPECT_EQ(invited.GetContactName(), L"Team talk");
    EXPECT_EQ(invited.GetContactId(), conversation->GetKey());
    // The title puts the actor before the channel's display name, and "You" stands in when no
    // actor is given.
    EXPECT_EQ(invited.GetTitle({}), L"carol > Team talk");
    EXPECT_EQ(CHistoryChannelMgmt(*m_night, L"bob", L"", 1).GetTitle({}), L"You > Night");
    EXPECT_TRUE(invited.BelongsTo(conversation));
    EXPECT_FALSE(invited.BelongsTo(m_night));
    // A null contact matches any event, so it works as no filter at all.
    EXPECT_TRUE(invited.BelongsTo(nullptr));
    EXPECT_TRUE(invited.IsRead());
    EXPECT_TRUE(invited.IsChannel());
    EXPECT_TRUE(invited.IsChannelEvent());
    EXPECT_FALSE(invited.IsEmpty());
    EXPECT_TRUE(CHistoryChannelMgmt().IsEmpty());
    EXPECT_TRUE(invited.MatchesText(L"TEAM", {}));
    // The search ignores case and looks at the contact name, but does not find the actor, although
    // the title shows it.
    EXPECT_FALSE(invited.MatchesText(L"CAROL", {}));
}

}  // namespace
