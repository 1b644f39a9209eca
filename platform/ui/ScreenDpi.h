#pragma once

#include <functional>

namespace plat {

// The dots per inch of the screen the windows are shown on. Only the presenter knows the display (its X resource
// "Xft.dpi", else the screen's physical size); it installs the answer while it runs. Without one there is no
// screen, and the answer is the standard 96.
constexpr int kStandardDpi = 96;

int ScreenDpi();

// Installs the source of ScreenDpi, from any thread, while others ask; an empty function restores the standard
// answer. A source may still be called once after another replaced it, so it keeps what it reads alive itself.
void SetScreenDpiSource(std::function<int()> source);

}  // namespace plat
