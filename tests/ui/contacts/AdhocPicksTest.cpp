/*
 * Checks how the picks for an ad-hoc conversation divide people between those who can still be
 * added and those already in it, and how the reports of several jobs are folded into one result.
 * The fixture fills a real contact list over a recording client, and each picks test builds its
 * own picks from that list, with or without the conversation. The job reports need no fixture and
 * run from a table.
 */
#include "ui/contacts/adhoc/AdhocPicks.h"

#include <gtest/gtest.h>

#include <json/value.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "ui/contacts/adhoc/JobReports.h"

namespace {

using WIZARDS::AdhocPicks;

// Reads the names in row order, so comparing them also checks how the snapshot is sorted.
std::vector<std::wstring> Names(const AdhocPicks::Snapshot& snapshot) {
    std::vector<std::wstring> names;
    for (int row = 0; row < snapshot->GetCount(); ++row) {
        names.push_back(snapshot->GetItem(row)->GetName());
    }
    return names;
}

// A contact list with every kind of item, the signed-in user "alice" among its contacts as "Alice".
class AdhocPicksTest : public ::testing::Test {
protected:
    // The contacts go in unsorted, so the alphabetical rows the tests expect can't come from
    // insertion order. "Alice" differs in case from the "alice" given to the picks, so leaving her
    // out needs a comparison that ignores case.
    AdhocPicksTest() : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices())) {
        for (const wchar_t* name : {L"carol", L"bob", L"Alice", L"frank"}) {
            Contact(name, 0x4);
        }
        // dave lacks bit 0x4, while the channel below has it but is no contact. Neither may turn
        // up among the addable rows.
        Contact(L"dave", 0x1);
        auto channel = std::make_shared<BUDDY_::CChannel>(L"news", 0, m_list->GetModelLockPtr());
        channel->SetFeatures(0x4);
        m_list->AddItem(channel);
        m_list->AddItem(std::make_shared<BUDDY_::CGroup>(L"team", m_list->GetModelLockPtr()));
        m_conversation =
            std::make_shared<BUDDY_::CAdHoc>(L"C##0123456789abcdef0123456789abcdef", m_list->GetModelLockPtr());
        Json::Value object;
        // frank is also a contact, but erin is not on the list, so a participant is shown without
        // being a contact.
        for (const char* participant : {"ALICE", "frank", "erin"}) {
            object["participants"].append(participant);
        }
        m_conversation->ReadJson(object);
        m_conversation->SetFeatures(0x4);
        m_list->AddItem(m_conversation);
    }
    void Contact(const wchar_t* name, std::uint32_t features) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_list->GetModelLockPtr());
        contact->SetInList(true);
        contact->SetFeatures(features);
        m_list->AddItem(contact);
    }

    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
};

TEST_F(AdhocPicksTest, OnlyContactsWithFeatureFourOtherThanTheUserAreOffered) {
    const AdhocPicks picks(m_list, L"alice", nullptr);
    EXPECT_EQ(Names(picks.GetAddable()), (std::vector<std::wstring>{L"bob", L"carol", L"frank"}));
    EXPECT_EQ(picks.GetParticipantsSnapshot()->GetCount(), 0);
    // Without a contact list the picks still work and offer an empty snapshot.
    EXPECT_EQ(AdhocPicks(nullptr, L"alice", nullptr).GetAddable()->GetCount(), 0);
}

TEST_F(AdhocPicksTest, AConversationsParticipantsButTheUserAreOnTheRightAndNotOffered) {
    const AdhocPicks picks(m_list, L"alice", m_conversation);
    EXPECT_EQ(Names(picks.GetParticipantsSnapshot()), (std::vector<std::wstring>{L"erin", L"frank"}));
    EXPECT_EQ(Names(picks.GetAddable()), (std::vector<std::wstring>{L"bob", L"carol"}));
}

TEST_F(AdhocPicksTest, AddingTakesTheAddableRowsInTheOrderGivenAndSkipsRowsThatAreNot) {
    AdhocPicks picks(m_list, L"alice", m_conversation);
    // The addable rows are bob (0) and carol (1), so this adds carol, then bob. Row 7 doesn't
    // exist and isn't counted.
    EXPECT_EQ(picks.Add({1, 7, 0}), 2);
    std::vector<std::wstring> added;
    // GetParticipants keeps added people behind the earlier ones in the order they were added,
    // while the snapshot below sorts everyone by name.
    for (const auto& item : picks.GetParticipants()) {
        added.push_back(item->GetName());
    }
    EXPECT_EQ(added, (std::vector<std::wstring>{L"erin", L"frank", L"carol", L"bob"}));
    EXPECT_EQ(Names(picks.GetParticipantsSnapshot()), (std::vector<std::wstring>{L"bob", L"carol", L"erin", L"frank"}));
    EXPECT_EQ(picks.GetAddable()->GetCount(), 0);
    EXPECT_EQ(picks.Add({0}), 0);
}

TEST(JobReports, TheResultComesWithTheLastReportAndNamesTheFirstRefusalInPostingOrder) {
    // Job numbers follow posting order. Reports (1, 22) and then (0, 4) give nothing first and
    // then 4, because job 0 precedes job 1 although it reported later. In the longest row the
    // repeated report of job 0 and the one from job 2, which is out of range, don't count; job 1
    // completes the set with 4, and its repeat gives nothing.
    const struct {
        int expected;
        std::vector<std::pair<int, int>> reports;  // job, code
        std::vector<std::optional<int>> results;
    } cases[] = {
        {1, {{0, 0}}, {0}},
        {1, {{0, 25}}, {25}},
        {2, {{1, 0}, {0, 4}}, {std::nullopt, 4}},
        {2, {{1, 22}, {0, 4}}, {std::nullopt, 4}},
        {2, {{0, 0}, {1, 22}}, {std::nullopt, 22}},
        {2, {{0, 4}, {0, 0}, {2, 0}, {1, 0}, {1, 0}}, {std::nullopt, std::nullopt, std::nullopt, 4, std::nullopt}},
        {0, {{0, 0}}, {std::nullopt}},
    };
    for (const auto& c : cases) {
        WIZARDS::JobReports reports;
        reports.Expect(c.expected);
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_EQ(reports.Take(c.reports[i].first, c.reports[i].second), c.results[i])
                << c.expected << " jobs, report " << i;
        }
    }
}

}  // namespace
