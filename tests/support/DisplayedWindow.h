#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Messages.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"

namespace test {

// A top-level window of another program on the display as a user meets it: found by its title when it appears, and
// from then on known by its X window id, since a window may change its title while it lives (a wizard's caption
// follows its page). The user clicks at points of the window and types through XTest; what the window shows is read
// from the pixels the X server holds for it. Every wait answers the window manager stand-in meanwhile and waits in
// real time, up to the bound it is given.
class DisplayedWindow {
public:
    DisplayedWindow(WindowManagerStandIn& manager, XTestClient& user) : m_manager(manager), m_user(user) {}

    // Waits for a viewable top-level window titled `utf8Title` and keeps it; false when none came.
    bool Find(const std::string& utf8Title, std::uint32_t limitMs);
    unsigned long Id() const { return m_window; }
    // Its width and height as the server holds them.
    std::pair<int, int> Size();

    // Waits until `done` holds.
    bool Until(const std::function<bool()>& done, std::uint32_t limitMs);
    // What `part` of the window shows now: rows top down, 0x00RRGGBB each; empty once it is gone.
    std::vector<std::uint32_t> Pixels(const plat::RECT& part);
    // Waits until `part` of the window shows `look`.
    bool Shows(const plat::RECT& part, const std::vector<std::uint32_t>& look, std::uint32_t limitMs);

    // A click of the left button at the middle of `part`.
    void Click(const plat::RECT& part);
    // Types printable ASCII text, or presses and releases the key of an X keysym, in the window that has the focus.
    void Type(const std::string& text);
    void Press(std::uint32_t keysym);

private:
    WindowManagerStandIn& m_manager;
    XTestClient& m_user;
    unsigned long m_window = 0;
};

}  // namespace test
