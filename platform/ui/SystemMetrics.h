#pragma once

#include <optional>

#include "platform/ui/Messages.h"

namespace plat {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CMONITORS = 80;

// The metrics of the screen: the display's while a presenter shows the windows on one, else the fixed headless
// screen of 1920 × 1080 pixels; 96 DPI, 32 bits per pixel, one monitor, and the frame sizes of a plain theme.
// Unknown indices give 0.
int GetSystemMetrics(int index);

// Two clicks of the same button within this time (ms, on the layer's clock) and the double-click rectangle make a
// double click.
UINT GetDoubleClickTime();

// The screen less what a desktop keeps for itself (its panels and task bar: the display's work area); the whole of
// the headless screen.
RECT WorkArea();

namespace detail {

// The screen of the display the windows are shown on; the presenter sets it while it runs and as the display's
// size and work area change, from any thread. Empty: the headless screen.
struct DisplayScreen {
    SIZE size;
    RECT workArea;
};
void SetDisplayScreen(const std::optional<DisplayScreen>& screen);

}  // namespace detail

}  // namespace plat
