#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

struct _XDisplay;

namespace test {

// X modifier masks, named here so that tests need not include the X headers (whose macros clash with others).
constexpr unsigned kXShiftMask = 1u << 0;
constexpr unsigned kXLockMask = 1u << 1;
constexpr unsigned kXControlMask = 1u << 2;
constexpr unsigned kXMod1Mask = 1u << 3;
constexpr unsigned kXNumLockMask = 1u << 4;  // Mod2, where NumLock sits in the usual keymaps

// A second X client on $DISPLAY, as another program would be: it types and clicks through XTest and holds key
// grabs of its own.
class XTestClient {
public:
    XTestClient();
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    // X keysyms and X modifier masks; each call waits until the server has handled it.
    void Key(std::uint32_t keysym, bool down);
    void Tap(std::uint32_t keysym);
    // X buttons: 1 left, 2 middle, 3 right, 8 and 9 the extra ones.
    void Button(unsigned button, bool down);
    // Moves the pointer to a point of the screen.
    void Move(int x, int y);
    // The keycode of `keysym`, which is given a spare keycode when the keyboard has none for it. Other clients learn
    // of such a change through the keymap they load, so it is best made before they connect.
    unsigned AddSymbol(std::uint32_t keysym);
    // Types a key by its number (this client's own copy of the keymap may not know a change yet).
    void TapKeycode(unsigned keycode);
    // Types printable ASCII text, holding the shift for the characters that are a key's second symbol.
    void TypeAscii(const std::string& text);
    // The screen's pixels in a rectangle, rows top down, 0x00RRGGBB each.
    std::vector<std::uint32_t> Screenshot(int x, int y, int width, int height);
    // The pixels of the top-level window titled `utf8Title` as the server holds them, rows top down, with their
    // alpha in the top byte where its visual has it (else 0); empty when no such window is there.
    std::vector<std::uint32_t> WindowPixels(const std::string& utf8Title);
    // The pixels of `part` of the window `window` (an X window id), rows top down, 0x00RRGGBB each; empty when the
    // window is gone or the part does not lie within it.
    std::vector<std::uint32_t> WindowPixels(unsigned long window, const plat::RECT& part);
    // Whether the keyboard focus is in the top-level window titled `utf8Title` (on it or on a window inside it).
    bool HasFocus(const std::string& utf8Title);
    // The depth of that window's visual, 0 when no such window is there.
    int WindowDepth(const std::string& utf8Title);
    // The rectangles of that window's bounding shape (or, with `input`, its input shape), in window coordinates: the
    // whole window for one that has no shape.
    std::vector<plat::RECT> WindowShape(const std::string& utf8Title, bool input);
    // Takes the selection `name` with a window of this client's own, as a compositing manager takes its screen's
    // (_NET_WM_CM_S0); it holds it until the client closes.
    void OwnSelection(const std::string& name);
    // Asks the top-level window titled `utf8Title` (_NET_WM_NAME) to close, as a window manager's close button
    // does (WM_DELETE_WINDOW); false when no such window is there.
    bool CloseWindowTitled(const std::string& utf8Title);
    // Whether the server granted the grab of the key with exactly these modifiers on the root window.
    bool Grab(std::uint32_t keysym, unsigned modifiers);

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace test
