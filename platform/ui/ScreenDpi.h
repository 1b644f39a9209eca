#pragma once

#include <functional>

namespace plat {

// The dots per inch of the screen the windows are shown on. Only the presenter knows the display (its X resource
// "Xft.dpi", else the screen's physical size); it installs the answer while it runs. Without one there is no
// screen, and the answer is the standard 96.
constexpr int kStandardDpi = 96;

int ScreenDpi();

// Installs the source of ScreenDpi; an empty function restores the standard answer. Install it before other
// threads ask.
void SetScreenDpiSource(std::function<int()> source);

}  // namespace plat
