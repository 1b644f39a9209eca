/*
 * Checks where the main window is put when it opens, from a stored rectangle, an optional start
 * position, the dialog's minimum and default sizes and the monitor. The monitor is a fixed
 * rectangle and its lookup a plain function, so no real window or screen is involved. An empty
 * result means that the window stays where it is.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ui/shell/frame/WindowPlacement.h"

namespace {

using plat::RECT;

constexpr RECT kMonitor{0, 0, 1024, 768};

// The right and bottom edges are exclusive, as usual for a RECT: x = 1023 is on the monitor, x =
// 1024 is not.
std::optional<RECT> OnTheMonitor(plat::POINT point) {
    if (point.x < kMonitor.left || point.x >= kMonitor.right || point.y < kMonitor.top || point.y >= kMonitor.bottom) {
        return std::nullopt;
    }
    return kMonitor;
}

// An empty `expected` stands for no placement at all.
struct Case {
    const char* what;
    RECT stored;
    std::optional<plat::POINT> start;
    std::optional<RECT> expected;
};

// The active dialog's minimum is 200 × 300 and its default size 250 × 400; the window was put at (30, 40).
const Case kCases[] = {
    {"a stored rectangle on the monitor stays", {100, 100, 400, 500}, std::nullopt, RECT{100, 100, 400, 500}},
    {"partly off to the right and below, it moves inside",
     {900, 600, 1200, 1000},
     std::nullopt,
     RECT{724, 368, 1024, 768}},
    {"partly off to the left and above, it moves inside", {-50, -20, 250, 380}, std::nullopt, RECT{0, 0, 300, 400}},
    {"smaller than the dialog's minimum, it takes the default size",
     {10, 10, 110, 110},
     std::nullopt,
     RECT{10, 10, 260, 410}},
    {"larger than the monitor, it is clamped to it", {0, 0, 2000, 1000}, std::nullopt, RECT{0, 0, 1024, 768}},
    {"nothing stored: the default size where the window was put", {0, 0, 0, 0}, std::nullopt, RECT{30, 40, 280, 440}},
    {"a start position moves the stored rectangle there",
     {100, 100, 400, 500},
     plat::POINT{500, 200},
     RECT{500, 200, 800, 600}},
    {"a start position on no monitor leaves the window where it was put",
     {100, 100, 400, 500},
     plat::POINT{5000, 5000},
     std::nullopt},
};

// A rectangle that sticks out is moved without changing its size: {900, 600, 1200, 1000} is 300 ×
// 400, so its corner goes to (1024 - 300, 768 - 400) = (724, 368). One of 100 × 100 is below the
// minimum and takes the default size from its own corner: (10 + 250, 10 + 400) = (260, 410).
TEST(WindowPlacement, PlacesTheStoredRectangleOnTheMonitorAtLeastAtTheDialogsMinimum) {
    for (const Case& c : kCases) {
        shell::PlacementRequest request;
        request.stored = c.stored;
        // Only the corner (30, 40) shows up in the results; with nothing stored, the default size
        // is added to it, giving (280, 440).
        request.current = {30, 40, 130, 140};
        request.start = c.start;
        request.minimum = {200, 300};
        request.initial = {250, 400};
        const std::optional<RECT> placed = shell::PlaceWindow(request, OnTheMonitor, kMonitor);
        // Stops at a mismatch, so the comparisons below don't read an empty `expected`.
        ASSERT_EQ(placed.has_value(), c.expected.has_value()) << c.what;
        if (placed) {
            EXPECT_EQ(placed->left, c.expected->left) << c.what;
            EXPECT_EQ(placed->top, c.expected->top) << c.what;
            EXPECT_EQ(placed->right, c.expected->right) << c.what;
            EXPECT_EQ(placed->bottom, c.expected->bottom) << c.what;
        }
    }
}

}  // namespace
