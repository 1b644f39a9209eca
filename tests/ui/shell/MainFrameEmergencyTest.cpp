/*
 * Runs two emergencies through the main window, from start to end, and watches the solo mode and
 * the status bar's emergency pane. The starts and ends are told on threads of the layer while the
 * test's thread runs the virtual clock, as in the program, where such news does not come from the
 * UI thread.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/controller/CEmergencyData.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/shell/status/CStatusBar.h"
#include "ui/shell/status/StatusBarLayout.h"

namespace test {
namespace {

using MainFrameEmergencyTest = MainFrameFixture;

// Two emergencies start on two threads at once: each record reaches the window once, both hold the solo mode and the
// emergency pane shows; the first end leaves it, the last one ends both.
TEST_F(MainFrameEmergencyTest, EmergenciesToldOnTwoThreadsAtOnceEachReachTheWindowAndTheLastEndClearsThePane) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto lock = Frame().GetBuddyList()->GetModelLockPtr();
    const auto ops = std::make_shared<BUDDY_::CChannel>(L"ops", 0, lock);
    const auto fire = std::make_shared<BUDDY_::CChannel>(L"fire", 0, lock);
    const auto first = std::make_shared<CEmergencyData>(ops, "bob", "e1");
    const auto second = std::make_shared<CEmergencyData>(fire, "carol", "e2");
    {
        // Both calls are started before either is waited for, so that they can overlap; waiting
        // for the first straight away would put them in order.
        auto a = CallOnLayerThread([&] { Frame().OnEmergencyStarted(first); });
        auto b = CallOnLayerThread([&] { Frame().OnEmergencyStarted(second); });
        ASSERT_TRUE(RunUntilReturned(*m_clock, a));
        ASSERT_TRUE(RunUntilReturned(*m_clock, b));
    }
    ASSERT_TRUE(RunFor(*m_clock, 100));
    // Reads the pane anew at each call, so every check sees its present state.
    const auto pane = [this] { return Frame().GetStatusBar().GetPaneView(STATUS_PANE_EMERGENCY); };
    const std::shared_ptr<CSoloManager> solo = *Frame().GetSoloManagerRef();
    ASSERT_TRUE(solo);
    EXPECT_TRUE(solo->IsEmergency());
    EXPECT_TRUE(pane().visible);
    EXPECT_EQ(pane().tooltip, L"Emergency!");

    // The caller says through noneLeft whether this was the last emergency.
    const auto end = [this](const std::shared_ptr<CEmergencyData>& record, bool noneLeft) {
        auto call = CallOnLayerThread([&] { Frame().OnEmergencyEnded(record, noneLeft); });
        ASSERT_TRUE(RunUntilReturned(*m_clock, call));
        ASSERT_TRUE(RunFor(*m_clock, 100));
    };
    // Needed because a failed assertion in the lambda returns only from the lambda.
    ASSERT_NO_FATAL_FAILURE(end(first, false));
    EXPECT_TRUE(pane().visible) << "another is left";
    EXPECT_TRUE(solo->IsEmergency());
    ASSERT_NO_FATAL_FAILURE(end(second, true));
    EXPECT_FALSE(pane().visible);
    EXPECT_FALSE(solo->IsEmergency());
    RequestExit();
}

}  // namespace
}  // namespace test
