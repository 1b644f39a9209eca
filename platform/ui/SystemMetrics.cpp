/*
 * Answers system metric queries from two sources: values derived from the current screen, and a
 * fixed table. GetSystemMetrics asks ScreenMetric first and falls back to the table. The screen is
 * the one last given to SetDisplayScreen, or a headless default, and is copied out under a mutex
 * so that any thread may set or read it.
 */
#include "platform/ui/SystemMetrics.h"

#include <map>
#include <mutex>

namespace plat {
namespace {

const std::map<int, int> kMetrics = {
    {SM_CXVSCROLL, 17},  {SM_CYHSCROLL, 17},  {SM_CYCAPTION, 23},    {SM_CXBORDER, 1},     {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3},  {SM_CYDLGFRAME, 3},  {SM_CXICON, 32},       {SM_CYICON, 32},      {SM_CYMENU, 20},
    {SM_CXMIN, 136},     {SM_CYMIN, 39},      {SM_CXFRAME, 4},       {SM_CYFRAME, 4},      {SM_CXMINTRACK, 136},
    {SM_CYMINTRACK, 39}, {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},   {SM_CXEDGE, 2},       {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},   {SM_CYSMICON, 16},   {SM_CXMINIMIZED, 160}, {SM_CYMINIMIZED, 28}, {SM_CMONITORS, 1},
};

constexpr detail::DisplayScreen kHeadlessScreen{{1920, 1080}, {0, 0, 1920, 1080}};

// Allocated once and never freed, so it can still be locked while static objects are destroyed at
// exit. ScrollBarOf reaches it with the kernel lock held, so code holding this mutex must not take
// the kernel lock.
std::mutex& ScreenMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::optional<detail::DisplayScreen> g_display;  // guarded by ScreenMutex()

detail::DisplayScreen Screen() {
    std::lock_guard lock(ScreenMutex());
    return g_display.value_or(kHeadlessScreen);
}

// The metrics that follow the screen: its size, the work area less a caption, and the largest window the user can
// size, which reaches past the screen by a frame on either side.
std::optional<int> ScreenMetric(int index) {
    // One copy serves the whole call, so size and work area belong to the same screen even if it
    // is replaced meanwhile.
    const detail::DisplayScreen screen = Screen();
    const RECT& work = screen.workArea;
    switch (index) {
        case SM_CXSCREEN:
            return screen.size.cx;
        case SM_CYSCREEN:
            return screen.size.cy;
        case SM_CXFULLSCREEN:
            return work.right - work.left;
        case SM_CYFULLSCREEN:
            // The headless screen gives 1080 - 23 = 1057.
            return work.bottom - work.top - kMetrics.at(SM_CYCAPTION);
        case SM_CXMAXTRACK:
            // The headless screen gives 1920 + 2 * 4 = 1928.
            return screen.size.cx + 2 * kMetrics.at(SM_CXFRAME);
        case SM_CYMAXTRACK:
            return screen.size.cy + 2 * kMetrics.at(SM_CYFRAME);
        default:
            return std::nullopt;
    }
}

}  // namespace

namespace detail {

void SetDisplayScreen(const std::optional<DisplayScreen>& screen) {
    std::lock_guard lock(ScreenMutex());
    g_display = screen;
}

}  // namespace detail

int GetSystemMetrics(int index) {
    if (const auto metric = ScreenMetric(index)) {
        return *metric;
    }
    auto it = kMetrics.find(index);
    return it == kMetrics.end() ? 0 : it->second;
}

UINT GetDoubleClickTime() {
    return 500;
}

RECT WorkArea() {
    return Screen().workArea;
}

}  // namespace plat
