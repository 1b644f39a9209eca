/*
 * Checks posting a message with repeated tries within a budget, for a live window, a destroyed or
 * null one and a full queue. The fixture makes a window on the test's thread, so posted messages
 * stay queued until a test takes them out. RetryWithinBudget, the loop behind the tries, is also
 * checked without a window by counting calls.
 */
#include <gtest/gtest.h>

#include "foundation/PostMessageRetry.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

constexpr plat::UINT kMessage = plat::WM_USER + 0x10;

plat::LRESULT Procedure(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

class PostMessageRetryTest : public testing::Test {
protected:
    void SetUp() override {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = L"PostMessageRetryTest";
        plat::RegisterClass(&windowClass);
        m_hwnd = plat::CreateWindowEx(0, L"PostMessageRetryTest", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the window already.
        if (plat::IsWindow(m_hwnd)) {
            plat::DestroyWindow(m_hwnd);
        }
        plat::MSG msg;
        // Empties the thread's queue, since the tests share one thread and leftovers would reach
        // the next test.
        while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        }
        // A class can be unregistered only once no window of it is left.
        plat::UnregisterClass(L"PostMessageRetryTest");
    }

    // Takes out and counts only this test's message, leaving others in the queue.
    std::size_t DrainPosted() {
        std::size_t count = 0;
        plat::MSG msg;
        while (plat::PeekMessage(&msg, m_hwnd, kMessage, kMessage, plat::PM_REMOVE)) {
            ++count;
        }
        return count;
    }

    plat::HWND m_hwnd = nullptr;
};

TEST_F(PostMessageRetryTest, PostsToALiveWindow) {
    EXPECT_TRUE(PostMessageRetry(m_hwnd, kMessage, 1, 2, 0));
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, m_hwnd, kMessage, kMessage, plat::PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
}

TEST_F(PostMessageRetryTest, ADestroyedOrNullWindowFailsAtOnceWithoutPosting) {
    plat::DestroyWindow(m_hwnd);
    EXPECT_FALSE(PostMessageRetry(m_hwnd, kMessage, 0, 0, 1000));
    EXPECT_FALSE(PostMessageRetry(nullptr, kMessage, 0, 0, 1000));
    plat::MSG msg;
    // Looks at messages for any window of the thread, as the one posted to no longer exists.
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, kMessage, kMessage, plat::PM_REMOVE));
}

TEST_F(PostMessageRetryTest, AFullQueueFailsOnceTheBudgetIsSpentAndPostsNothing) {
    std::size_t posted = 0;
    // Fills the queue up to its limit, at which posting fails.
    while (plat::PostMessage(m_hwnd, kMessage, 0, 0)) {
        ++posted;
    }
    ASSERT_EQ(posted, plat::kMaxPostedMessages);
    // Nothing empties the queue during the tries, so they all fail. The count below shows that no
    // extra message slipped in, and the drained queue then accepts a post.
    EXPECT_FALSE(PostMessageRetry(m_hwnd, kMessage, 0, 0, 120));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(DrainPosted(), plat::kMaxPostedMessages);
    EXPECT_TRUE(PostMessageRetry(m_hwnd, kMessage, 0, 0, 120));
}

TEST(RetryWithinBudget, TriesOncePerFiftyOfTheBudgetAndAtLeastOnce) {
    // The budget is divided by 50 and rounded up, with at least one try: 100 gives 2, 120 gives 3,
    // 151 gives 4 and 0 still gives 1.
    const std::pair<plat::DWORD, int> cases[] = {{0, 1},   {1, 1},   {50, 1},  {51, 2},    {100, 2},
                                                 {120, 3}, {150, 3}, {151, 4}, {5000, 100}};
    for (const auto& [budget, expected] : cases) {
        int attempts = 0;
        EXPECT_FALSE(foundation::RetryWithinBudget([&] { return ++attempts, false; }, budget));
        EXPECT_EQ(attempts, expected) << budget;
    }
}

TEST(RetryWithinBudget, StopsAtTheFirstSuccess) {
    int attempts = 0;
    // A budget of 120 allows three tries, so stopping at two is due to the success.
    EXPECT_TRUE(foundation::RetryWithinBudget([&] { return ++attempts == 2; }, 120));
    EXPECT_EQ(attempts, 2);
}

}  // namespace
