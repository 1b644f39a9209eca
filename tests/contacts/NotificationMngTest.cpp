/*
 * Specifies the list of notices: what counts as a duplicate, how ids are given, what signing in
 * and removal leave behind, and which type and icon stand for the list. Notices derives from the
 * real list to add a notice of an arbitrary type and to read the types back in order. The
 * remaining tests call the public methods directly, one of them from several threads at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "contacts/CNotificationMng.h"

namespace {

using NOTIFICATIONS::CNotification;

// The list, with notices of the types that have no producer in this edition.
class Notices : public NOTIFICATIONS::CNotificationMng {
public:
    Notice AddOfType(std::uint32_t type) {
        // The predicate says of each held notice that it is no match, so a new one is added even
        // when its type is already there, as the table with two notices of type 4 needs.
        return AddUnlessHeld(type, L"notice", [](const CNotification&) { return false; });
    }

    std::vector<std::uint32_t> Types() const {
        std::vector<std::uint32_t> types;
        for (std::size_t i = 0; i < GetCount(); ++i) {
            types.push_back(GetAt(i)->GetType());
        }
        return types;
    }
};

TEST(NotificationMng, ASecondMicrophoneErrorOrUpdateNoticeIsTheFirstUnchanged) {
    Notices notices;
    const auto mic = notices.AddMicError(L"no microphone");
    const auto update = notices.AddUpdateNotice(L"version 2");
    // The same pointer comes back, so the second text is discarded and no id is used up: the
    // update notice still has id 2.
    EXPECT_EQ(notices.AddMicError(L"another error"), mic);
    EXPECT_EQ(notices.AddUpdateNotice(L"version 3"), update);
    ASSERT_EQ(notices.GetCount(), 2u);
    EXPECT_EQ(mic->GetId(), 1u);
    EXPECT_EQ(mic->GetText(), L"no microphone");
    EXPECT_EQ(update->GetId(), 2u);
    EXPECT_EQ(update->GetText(), L"version 2");
}

TEST(NotificationMng, AProblemReportAnswerIsHeldOncePerTextIgnoringCase) {
    Notices notices;
    // An empty answer gives null and takes no id; neither does the repeated one, which is why the
    // next new text gets id 2.
    EXPECT_EQ(notices.AddProblemReportAnswer(L""), nullptr);
    const auto answer = notices.AddProblemReportAnswer(L"Thank you");
    EXPECT_EQ(notices.AddProblemReportAnswer(L"THANK YOU"), answer);
    const auto other = notices.AddProblemReportAnswer(L"Fixed");
    EXPECT_NE(other, answer);
    EXPECT_EQ(notices.GetCount(), 2u);
    EXPECT_EQ(answer->GetType(), CNotification::kProblemReportAnswer);
    EXPECT_EQ(other->GetId(), 2u);
}

TEST(NotificationMng, SigningInKeepsTheMicrophoneAndUpdateNoticesAndIdsAreNotGivenAgain) {
    Notices notices;
    notices.AddProblemReportAnswer(L"answer");
    const auto mic = notices.AddMicError(L"mic");
    const auto six = notices.AddOfType(6);
    const auto update = notices.AddUpdateNotice(L"update");
    notices.RemoveInfoNotifications();
    // These are types, not ids: the microphone error is type 2 and the update type 4, and their
    // ids happen to be 2 and 4 as well.
    EXPECT_EQ(notices.Types(), (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(notices.FindById(six->GetId()), nullptr);
    EXPECT_EQ(notices.FindById(update->GetId()), update);
    // Ids 1 to 4 were given above, and removing 1 and 3 does not free them. The same text may be
    // added again, since its earlier notice is gone.
    EXPECT_EQ(notices.AddProblemReportAnswer(L"answer")->GetId(), 5u);
    notices.RemoveInfoNotifications();
    EXPECT_EQ(notices.AddOfType(6)->GetId(), 6u);
}

TEST(NotificationMng, RemovingGoesByIdAndAnIndexPastTheEndIsEmpty) {
    Notices notices;
    const auto mic = notices.AddMicError(L"mic");
    const auto update = notices.AddUpdateNotice(L"update");
    EXPECT_FALSE(notices.Remove(nullptr));
    // A like notice of another list: only the id counts.
    EXPECT_TRUE(notices.Remove(std::make_shared<CNotification>(4, L"other", update->GetId())));
    EXPECT_FALSE(notices.Remove(update));
    EXPECT_EQ(notices.GetAt(0), mic);
    EXPECT_EQ(notices.GetAt(1), nullptr);
    // Ids start at 1, so 0 finds nothing.
    EXPECT_EQ(notices.FindById(0), nullptr);
    EXPECT_TRUE(notices.Remove(mic));
    EXPECT_EQ(notices.GetCount(), 0u);
    EXPECT_EQ(notices.GetAt(0), nullptr);
}

// Notices come from the microphone's thread, the update check and the job runner at once.
TEST(NotificationMng, NoticesAddedFromSeveralThreadsAtOnceHoldOneMicrophoneErrorAndDistinctIds) {
    Notices notices;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([&notices, t] {
            for (int i = 0; i < 50; ++i) {
                notices.AddMicError(L"mic");
                notices.AddProblemReportAnswer(L"answer " + std::to_wstring(t) + L"." + std::to_wstring(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads with 50 different answers each make 200, plus one microphone error. The highest
    // id below is also 201, so the 199 refused microphone errors used up no ids.
    ASSERT_EQ(notices.GetCount(), 201u);
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < notices.GetCount(); ++i) {
        ids.insert(notices.GetAt(i)->GetId());
    }
    EXPECT_EQ(ids.size(), 201u);
    EXPECT_EQ(*ids.rbegin(), 201u);
}

TEST(NotificationMng, TheTopTypeIsTheFirstMicrophoneErrorOrAnswerElseAnUpdateElseTheLast) {
    const struct {
        std::vector<std::uint32_t> types;
        std::uint32_t top;
    } cases[] = {
        {{}, 0},        {{6}, 6},    {{4, 6}, 4},    {{6, 4, 6}, 4}, {{6, 5, 2}, 5},
        {{6, 2, 5}, 2}, {{4, 2}, 2}, {{1, 3, 7}, 7}, {{4, 4, 8}, 4}, {{5, 4}, 5},
    };
    // Types 2 and 5 rank equally and the earlier one wins: 6, 5, 2 gives 5, but 6, 2, 5 gives 2.
    // Type 4 wins when neither is present, wherever it stands; otherwise the last type counts, so
    // 1, 3, 7 gives 7. An empty list gives 0.
    for (const auto& c : cases) {
        Notices notices;
        for (const std::uint32_t type : c.types) {
            notices.AddOfType(type);
        }
        EXPECT_EQ(notices.GetTopType(), c.top) << ::testing::PrintToString(c.types);
    }
}

TEST(NotificationMng, EachTypeHasItsIcon) {
    // Icon 11 is the fallback: it serves 0, 1 and 3 as well as values past the known types, such
    // as 9 and the largest 32-bit number.
    const std::pair<std::uint32_t, int> icons[] = {{0, 11}, {1, 11}, {2, 13}, {3, 11}, {4, 12},         {5, 13},
                                                   {6, 22}, {7, 23}, {8, 23}, {9, 11}, {0xFFFFFFFF, 11}};
    for (const auto& [type, icon] : icons) {
        EXPECT_EQ(NOTIFICATIONS::GetNotificationIconIndex(type), icon) << type;
    }
}

}  // namespace
