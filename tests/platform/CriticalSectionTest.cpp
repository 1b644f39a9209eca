#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/kernel/CriticalSection.h"

namespace {

using namespace plat;

class CriticalSectionTest : public ::testing::Test {
protected:
    CriticalSectionTest() { InitializeCriticalSectionAndSpinCount(&m_section, 4000); }
    ~CriticalSectionTest() override { DeleteCriticalSection(&m_section); }

    bool TakenElsewhere() {
        bool taken = false;
        std::thread([&] {
            taken = TryEnterCriticalSection(&m_section);
            if (taken) {
                LeaveCriticalSection(&m_section);
            }
        }).join();
        return taken;
    }

    CRITICAL_SECTION m_section;
};

TEST_F(CriticalSectionTest, TheHolderEntersAgainAndOthersWaitForItsLastLeave) {
    EnterCriticalSection(&m_section);
    EXPECT_TRUE(TryEnterCriticalSection(&m_section));
    EnterCriticalSection(&m_section);
    EXPECT_FALSE(TakenElsewhere());
    LeaveCriticalSection(&m_section);
    LeaveCriticalSection(&m_section);
    EXPECT_FALSE(TakenElsewhere());
    LeaveCriticalSection(&m_section);
    EXPECT_TRUE(TakenElsewhere());
}

// Every thread that meets the lock taken blocks and is handed it later: no increment is lost and none is made
// outside the lock.
TEST_F(CriticalSectionTest, ContendingThreadsEachGetTheLockInTurn) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    long total = 0;
    int inside = 0;
    bool overlapped = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EnterCriticalSection(&m_section);
                overlapped = overlapped || ++inside != 1;
                ++total;
                --inside;
                LeaveCriticalSection(&m_section);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(total, long{kThreads} * kRounds);
    EXPECT_FALSE(overlapped);
}

}  // namespace
