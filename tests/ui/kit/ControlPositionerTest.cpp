/*
 * Resizes a parent on paper and checks where the positioner puts a real child control. The fixture
 * creates one 60 × 20 control at (40, 30) and notes the host's client size, which is the reference
 * the positioner takes on Attach. Tests then pass that size plus a growth, and read the result
 * from the window itself after Resize, or from GetControlRect, which only computes it.
 */
#include <gtest/gtest.h>

#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "ui/kit/controls/CControlPositioner.h"

namespace {

using namespace plat;

RECT InParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates, which is what GetWindowRect gives. The RECT
    // is passed as two POINTs, so both corners are converted.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class ControlPositionerTest : public testing::Test {
protected:
    ControlPositionerTest() {
        RegisterSystemClasses();
        RECT client{};
        GetClientRect(m_host.Window(), &client);
        m_width = client.right;
        m_height = client.bottom;
        m_control = m_host.Create(L"STATIC", 0, {40, 30, 100, 50}, 7);
    }

    test::ControlHost m_host;
    HWND m_control = nullptr;
    int m_width = 0;
    int m_height = 0;
    CControlPositioner m_positioner;
};

TEST_F(ControlPositionerTest, NothingMovesBeforeAttaching) {
    EXPECT_FALSE(m_positioner.Resize({0, 0, 500, 400}));
    EXPECT_FALSE(m_positioner.Attach(nullptr));
    m_positioner.AddControl(m_control);
    EXPECT_FALSE(m_positioner.Resize({0, 0, 500, 400})) << "registered but not attached";
}

// One pair of modes per axis, and the growth against the size at Attach. A 1 on either edge shifts
// both edges by half the growth, a 3 makes its edge follow the full growth, and otherwise 0 and 2
// leave an edge in place.
struct AnchorCase {
    const char* name;
    int left, right, top, bottom;
    int dw, dh;
    RECT expected;
};

TEST_F(ControlPositionerTest, EdgesFollowTheirModes) {
    const AnchorCase cases[] = {
        {"centred, grown by an odd width", 1, 1, 2, 2, 51, 0, {65, 30, 125, 50}},
        {"centred, shrunk by an odd width", 2, 1, 2, 2, -31, 0, {25, 30, 85, 50}},
        {"centred vertically", 2, 2, 1, 2, 0, 21, {40, 40, 100, 60}},
        {"stretched", 2, 3, 2, 3, 20, 10, {40, 30, 120, 60}},
        {"moved with the far edges", 3, 3, 3, 3, 20, 10, {60, 40, 120, 60}},
        {"kept where it was", 0, 2, 0, 2, 20, 10, {40, 30, 100, 50}},
    };
    ASSERT_TRUE(m_positioner.Attach(m_host.Window()));
    // The control is not put back between cases, so each result must be worked out from the first
    // position, not the last one: the second case expects 40 − 15 = 25, although the first left
    // the control at 65. Halves are cut towards zero: 51 gives 25 and −31 gives −15.
    for (const auto& c : cases) {
        m_positioner.SetHorizontalAnchor(m_control, c.left, c.right);
        m_positioner.SetVerticalAnchor(m_control, c.top, c.bottom);
        ASSERT_TRUE(m_positioner.Resize({0, 0, m_width + c.dw, m_height + c.dh})) << c.name;
        const RECT now = InParent(m_control);
        EXPECT_EQ(now.left, c.expected.left) << c.name;
        EXPECT_EQ(now.top, c.expected.top) << c.name;
        EXPECT_EQ(now.right, c.expected.right) << c.name;
        EXPECT_EQ(now.bottom, c.expected.bottom) << c.name;
    }
}

TEST_F(ControlPositionerTest, MarginsKeepTheControlInside) {
    ASSERT_TRUE(m_positioner.Attach(m_host.Window()));
    // The first value is the left margin and the third the right one.
    m_positioner.SetMargins(50, 0, 10, 0);
    RECT rect{};
    ASSERT_TRUE(m_positioner.GetControlRect(m_control, m_width, m_height, rect));
    EXPECT_EQ(rect.left, 50) << "shifted right onto the left margin";
    EXPECT_EQ(rect.right, 110);
    // The right edge may reach 100 − 10 = 90 and the left must stay at 50, so the control shrinks
    // from 60 to 40 wide.
    ASSERT_TRUE(m_positioner.GetControlRect(m_control, 100, m_height, rect));
    // Centred: moved by (100 − width) / 2; then kept left of 90, then raised to the left margin.
    EXPECT_EQ(rect.right, 90);
    EXPECT_EQ(rect.left, 50) << "narrowed";
    m_positioner.SetKeepInside(m_control, false);
    ASSERT_TRUE(m_positioner.GetControlRect(m_control, m_width, m_height, rect));
    EXPECT_EQ(rect.left, 40);
}

TEST_F(ControlPositionerTest, ANewEntryReplacesTheOldAndVerticalReferenceCanBeRefreshed) {
    ASSERT_TRUE(m_positioner.Attach(m_host.Window()));
    m_positioner.SetHorizontalAnchor(m_control, 3, 3);
    MoveWindow(m_control, 40, 80, 60, 20, false);
    // Adding the control again drops the 3, 3 anchor and takes the current position as reference:
    // growth of 10 moves it by 5, not 10.
    m_positioner.AddControl(m_control);
    RECT rect{};
    ASSERT_TRUE(m_positioner.GetControlRect(m_control, m_width + 10, m_height, rect));
    EXPECT_EQ(rect.left, 45) << "back to the centred default";
    EXPECT_EQ(rect.top, 80);
    m_positioner.SetVerticalAnchor(m_control, 3, 3);
    MoveWindow(m_control, 40, 90, 60, 20, false);
    // Without the refresh the reference would still be top 80 and the result 85.
    m_positioner.RefreshVerticalPositions();
    ASSERT_TRUE(m_positioner.GetControlRect(m_control, m_width, m_height + 5, rect));
    EXPECT_EQ(rect.top, 95);
    m_positioner.RemoveControl(m_control);
    EXPECT_FALSE(m_positioner.GetControlRect(m_control, m_width, m_height, rect));
    EXPECT_FALSE(m_positioner.Resize({0, 0, m_width, m_height})) << "nothing registered";
}

}  // namespace
