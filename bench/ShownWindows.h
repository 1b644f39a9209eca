#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/XTestClient.h"

struct _XDisplay;

// What $DISPLAY shows of another program's top-level windows, found by their titles, as a person looking at the
// screen sees them: whether one is viewable, and its pixels there.
class ShownWindows {
public:
    ShownWindows();
    ~ShownWindows();
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    bool Viewable(const std::string& utf8Title);
    // Whether the window shows more than one colour and is mostly not black (the root of a display started with
    // "-br"): a window not yet painted shows one colour, or what lay beneath it.
    bool Painted(const std::string& utf8Title);
    // Whether the window shows the green of an available contact's status mark somewhere.
    bool ShowsGreen(const std::string& utf8Title);

private:
    // The window's pixels (0x00RRGGBB, rows top down) as the screen shows them; empty while it is not viewable.
    std::vector<std::uint32_t> Pixels(const std::string& utf8Title);

    _XDisplay* m_display;
    test::XTestClient m_screen;  // reads the screen's pixels
};
