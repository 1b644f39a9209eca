#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/history/StoreFixture.h"

namespace {

constexpr std::uint32_t kMinuteMs = 60000;
constexpr std::int64_t kLimitMs = 61 * 60000;

class StoreRetentionTest : public history_test::StoreFixture {
protected:
    // Two hours of bob's voice, a minute an item, with one of bob's texts every ten minutes; half an hour of
    // carol's voice.
    void StoreVoice(CHistoryItemsStorgeSqlite& store) {
        for (int minute = 0; minute < 120; ++minute) {
            const auto voice = ReceivedVoice(m_bob, kMinuteMs, minute * 60);
            Store(store, voice);
            m_bobVoice.push_back(voice->GetHistoryId());
            if (minute % 10 == 0) {
                store.AddItem(SentText(m_bob, L"text", minute * 60 + 1));
            }
        }
        for (int minute = 0; minute < 30; ++minute) {
            const auto voice = ReceivedVoice(m_carol, kMinuteMs, minute * 60 + 30);
            Store(store, voice);
            m_carolVoice.push_back(voice->GetHistoryId());
        }
    }

    std::int64_t StoredVoiceMs(const std::shared_ptr<BUDDY_::CItem>& contact) {
        const auto total =
            FileColumn("SELECT TOTAL(Duration) FROM Entries WHERE ContactId='" + contact->GetKey() + "'");
        return static_cast<std::int64_t>(std::stod(total.at(0).substr(2)));
    }

    // The number of bob's voice items from the oldest that are gone, rows and payload files together; the test
    // fails when a row and its file part.
    std::size_t GoneFromTheStart() {
        std::size_t gone = 0;
        for (const std::string& id : m_bobVoice) {
            const bool row = FileColumn("SELECT COUNT(1) FROM Entries WHERE HistoryId='" + id + "'").at(0) == "I:1";
            EXPECT_EQ(row, HasPayloadFile(id)) << id;
            gone += row ? 0 : 1;
            if (row) {
                break;
            }
        }
        return gone;
    }

    std::vector<std::string> m_bobVoice;
    std::vector<std::string> m_carolVoice;
};

// With a retention of one hour the contact with two hours of voice keeps at most an hour and a minute, its rows and
// payload files together with its other items up to the same time; a contact below the limit keeps everything.
TEST_F(StoreRetentionTest, AContactBeyondTheRetentionLosesItsOldestVoiceAtLoad) {
    {
        auto store = OpenStore();
        StoreVoice(*store);
    }
    m_settings->SetContactHistoryDurationHrs(1);
    auto store = OpenStore();
    EXPECT_LE(StoredVoiceMs(m_bob), kLimitMs);
    EXPECT_GT(StoredVoiceMs(m_bob), kLimitMs - kMinuteMs);
    EXPECT_EQ(GoneFromTheStart(), 59u);
    for (std::size_t index = 59; index < m_bobVoice.size(); ++index) {
        EXPECT_TRUE(HasPayloadFile(m_bobVoice[index]));
    }
    // Texts at minutes 0 to 50 went with the voice up to minute 58; those from minute 60 on stay.
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries WHERE Type=7"), (std::vector<std::string>{"I:6"}));
    EXPECT_EQ(StoredVoiceMs(m_carol), 30 * kMinuteMs);
    for (const std::string& id : m_carolVoice) {
        EXPECT_TRUE(HasPayloadFile(id));
    }
    EXPECT_EQ(Failures(), 0u);
}

// A budget of rows ends a trim part of the way: what it counted goes, rows and files together, and the next trim
// goes on from there.
TEST_F(StoreRetentionTest, ATrimWithABudgetGoesOnWhereTheLastStopped) {
    auto store = OpenStore();
    StoreVoice(*store);
    m_settings->SetContactHistoryDurationHrs(1);
    store->DropBeyondRetention(52);
    EXPECT_EQ(GoneFromTheStart(), 52u);
    EXPECT_EQ(StoredVoiceMs(m_bob), 68 * kMinuteMs);
    store->DropBeyondRetention(52);
    EXPECT_EQ(GoneFromTheStart(), 59u);
    EXPECT_EQ(StoredVoiceMs(m_bob), 61 * kMinuteMs);
    store->DropBeyondRetention(52);
    EXPECT_EQ(GoneFromTheStart(), 59u);
    EXPECT_EQ(StoredVoiceMs(m_carol), 30 * kMinuteMs);
}

// The trim works on the file alone: on the in-memory copy of history off it would delete payload files whose rows
// stay in the file.
TEST_F(StoreRetentionTest, WithHistoryOffNothingIsTrimmed) {
    {
        auto store = OpenStore();
        StoreVoice(*store);
    }
    m_settings->SetContactHistoryDurationHrs(1);
    m_settings->SetEnableHistory(false);
    auto store = OpenStore();
    store->DropBeyondRetention(std::nullopt);
    EXPECT_EQ(GoneFromTheStart(), 0u);
    EXPECT_EQ(StoredVoiceMs(m_bob), 120 * kMinuteMs);
}

}  // namespace
