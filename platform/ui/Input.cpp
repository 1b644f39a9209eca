/*
 * Turns synthesised mouse, wheel and key input into messages on the queue of the target window's
 * thread, and acts on them again when that thread takes them out. Two sets of key states result:
 * HeldKeys() changes at injection, while Input().keys changes in OnInputRetrieved, so GetKeyState
 * answers for the messages taken so far rather than for the present moment. Routing and posting
 * run under the kernel mutex; OnInputRetrieved sends messages to window procedures and must be
 * entered without it.
 */
#include "platform/ui/Input.h"

#include <cstdlib>

#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/InputRetrieval.h"
#include "platform/ui/InputState.h"
#include "platform/ui/KeyTranslation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBarFrame.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// The keys as the user holds them now, which the mouse messages' key flags and the choice of WM_SYSKEYDOWN read.
std::array<bool, 256>& HeldKeys() {
    // Never destroyed, so it stays usable while the process shuts down. Callers hold the kernel
    // mutex.
    static auto* keys = new std::array<bool, 256>{};
    return *keys;
}

// A double click counts as a press, since it replaces the second down message and leaves the
// button held.
bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// Both ranges list their messages in the same order, so one offset converts between them:
// WM_LBUTTONDOWN (0x0201) less 0x0160 is WM_NCLBUTTONDOWN (0x00A1).
constexpr UINT kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

bool IsNonClientMouseMessage(UINT message) {
    return message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
}

// The client message a mouse message stands for, for a non-client one the one over the client area.
UINT AsClientMessage(UINT message) {
    return IsNonClientMouseMessage(message) ? message + kNonClientOffset : message;
}

// The virtual key of a mouse button message, 0 for a move.
UINT ButtonKey(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return VK_LBUTTON;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return VK_RBUTTON;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return VK_MBUTTON;
        default:
            return 0;
    }
}

// Reads the keys held at injection, not the retrieved ones; the lock is held.
WPARAM MouseKeyFlags() {
    const auto& held = HeldKeys();
    return (held[VK_LBUTTON] ? MK_LBUTTON : 0) | (held[VK_RBUTTON] ? MK_RBUTTON : 0) |
           (held[VK_MBUTTON] ? MK_MBUTTON : 0) | (held[VK_SHIFT] ? MK_SHIFT : 0) | (held[VK_CONTROL] ? MK_CONTROL : 0);
}

// Turns a press into a double click when the same button pressed the same window shortly before, close by, and
// the window's class asks for double clicks; the lock is held.
UINT WithDoubleClick(const detail::Window& target, UINT message, POINT screen) {
    auto& last = detail::Input().lastClick;
    const std::uint64_t now = GetClock().TickMs();
    // The metrics give the whole width and height of the area around the first click, hence the
    // halves: a width of 4 allows 2 pixels to either side.
    const bool repeated = last.hwnd == target.hwnd && last.downMessage == message &&
                          now - last.tick <= GetDoubleClickTime() &&
                          std::abs(screen.x - last.screen.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                          std::abs(screen.y - last.screen.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (repeated && (target.classStyle & CS_DBLCLKS)) {
        // Forgotten, so that a third quick press starts a new click instead of making a second
        // double click.
        last = {};
        // The distance from press to double click is 2 for each of the three buttons, so the left
        // button's difference serves them all.
        return message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    }
    last = {target.hwnd, message, now, screen};
    return message;
}

// Keys and the wheel go to the focus, else the active window, else a window that captured the mouse (a popup
// menu); the lock is held.
std::shared_ptr<detail::Window> KeyboardTarget() {
    const auto& input = detail::Input();
    return detail::FindWindow(input.focus ? input.focus : input.active ? input.active : input.capture);
}

// Posts a key message with `extra` bits of lParam (above the key's flags) to the keyboard's target.
bool PostKey(UINT vk, bool down, LPARAM extra) {
    std::lock_guard lock(detail::KernelMutex());
    auto& held = HeldKeys();
    const bool wasDown = held[vk & 0xFF];
    // Recorded before the target is looked up: a key counts as held even when no window is there
    // to hear of it.
    held[vk & 0xFF] = down;
    auto& input = detail::Input();
    auto target = KeyboardTarget();
    if (!target) {
        return false;
    }
    // When Alt itself is released its held state is already cleared, so the second test keeps that
    // release a WM_SYSKEYUP with the Alt bit set.
    const bool alt = held[VK_MENU] || (vk == VK_MENU && !down);
    // Control held together with Alt makes an ordinary key message again; F10 is a system key
    // regardless of modifiers.
    const bool system = (alt && !held[VK_CONTROL]) || vk == VK_F10;
    const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1 in the low bits, bit 29 for Alt, bit 30 for a key that was already down, bit
    // 31 for a release. Releasing a held plain key gives 0xC0000001. Bit 31 is shifted as LPARAM,
    // because a negative int would spread its sign over the upper half, where `extra` carries a
    // character.
    const LPARAM lParam =
        extra | 1 | (alt ? 1 << 29 : 0) | (wasDown ? 1 << 30 : 0) | (down ? 0 : static_cast<LPARAM>(1) << 31);
    return detail::PostInput(
        *target, MSG{target->hwnd, message, vk, lParam, static_cast<DWORD>(GetClock().TickMs()), input.cursor});
}

}  // namespace

namespace detail {

bool IsKeyHeld(UINT vk) {
    std::lock_guard lock(KernelMutex());
    return HeldKeys()[vk & 0xFF];
}

// The caller holds the kernel mutex. A full queue drops the message instead of waiting.
bool PostInput(const Window& target, const MSG& msg) {
    auto queue = QueueOf(target.threadId);
    if (!queue || queue->posted.size() >= kMaxPostedMessages) {
        return false;
    }
    queue->posted.push_back(msg);
    // OnInputRetrieved asks for the pointer's shape only for messages with this mark.
    queue->posted.back().input = true;
    queue->Wake();
    return true;
}

void PlaceCursor(POINT screen) {
    std::lock_guard lock(KernelMutex());
    Input().cursor = screen;
}

void OnInputRetrieved(const MSG& msg) {
    const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool keyUp = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    const UINT button = ButtonKey(msg.message);
    {
        // Held for the key states alone: the SendMessage calls below take the mutex themselves,
        // and it is not recursive.
        std::lock_guard lock(KernelMutex());
        auto& keys = Input().keys;
        if (keyDown || keyUp) {
            BYTE& key = keys[msg.wParam & 0xFF];
            // The toggle bit flips only when the key goes from up to down, so auto-repeat leaves
            // it alone. From 0x00, a press gives 0x81, the release 0x01, the next press 0x80 and
            // its release 0x00.
            key = keyDown ? static_cast<BYTE>((key & 0x80 ? key : key ^ 0x01) | 0x80) : key & 0x01;
        } else if (button) {
            keys[button] = IsButtonDown(msg.message) ? (keys[button] | 0x80) : (keys[button] & 0x01);
        }
    }
    // Non-client messages carry the hit code in wParam; client ones carry key flags there, so
    // their code is filled in.
    const WORD hit = IsNonClientMouseMessage(msg.message) ? static_cast<WORD>(msg.wParam) : HTCLIENT;
    if (msg.input && IsMouseMessage(AsClientMessage(msg.message)) && !GetCapture()) {
        // Before the window hears of the mouse, it says what the pointer is to look like over it.
        SendMessage(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
                    MAKELPARAM(hit, static_cast<int>(msg.message)));
    }
    if (!IsButtonDown(AsClientMessage(msg.message))) {
        return;
    }
    // Activation is settled before the press is handed to the caller, so the window handles the
    // click with its top-level window already active. A press in the active window's tree asks
    // nothing.
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!root || GetActiveWindow() == root) {
        return;
    }
    const LRESULT answer = SendMessage(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                       MAKELPARAM(hit, static_cast<int>(msg.message)));
    if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT) {
        ActivateWindow(root, WA_CLICKACTIVE);
    }
}

}  // namespace detail

bool InjectMouse(UINT message, POINT screen) {
    if (!IsMouseMessage(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const HWND underPoint = WindowFromPoint(screen);
    std::lock_guard lock(detail::KernelMutex());
    auto& input = detail::Input();
    input.cursor = screen;
    if (const UINT button = ButtonKey(message)) {
        // Updated before MouseKeyFlags() is read below, so a press carries its own button's flag
        // and a release no longer does.
        HeldKeys()[button] = IsButtonDown(message);
    }
    // A capture whose window is gone does not count, and the mouse goes to the window under the
    // point.
    const bool captured = detail::FindWindow(input.capture) != nullptr;
    // Comes before the mouse message is posted, so that a window being left hears of it first.
    detail::FollowMouseLeave(captured ? input.capture : underPoint, screen, captured);
    auto target = detail::FindWindow(captured ? input.capture : underPoint);
    // A disabled window is passed over unless it holds the capture. The cursor and the held
    // buttons have changed by now even if no message results.
    if (!target || (!captured && (target->style & WS_DISABLED))) {
        return false;
    }
    if (IsButtonDown(message)) {
        message = WithDoubleClick(*target, message, screen);
    }
    const DWORD time = static_cast<DWORD>(GetClock().TickMs());
    // Over a scroll bar the window hears of the mouse as non-client input, unless it holds the capture.
    if (const WORD hit = captured ? 0 : detail::ScrollBarHit(*target, screen)) {
        // Non-client messages carry the hit code and the screen position, not key flags and client
        // coordinates.
        return detail::PostInput(
            *target, MSG{target->hwnd, message - kNonClientOffset, hit, MAKELPARAM(screen.x, screen.y), time, screen});
    }
    // With the client area at (100, 50), a pointer at (130, 90) is sent as (30, 40). Under capture
    // the result can be negative or beyond the client area.
    const RECT client = detail::ClientRectOnScreen(*target);
    const MSG msg{target->hwnd, message, MouseKeyFlags(), MAKELPARAM(screen.x - client.left, screen.y - client.top),
                  time,         screen};
    return detail::PostInput(*target, msg);
}

bool InjectWheel(int turn, POINT screen, bool horizontal) {
    std::lock_guard lock(detail::KernelMutex());
    detail::Input().cursor = screen;
    auto target = KeyboardTarget();
    if (!target) {
        return false;
    }
    // The position stays in screen coordinates, unlike in the client mouse messages. The turn
    // takes the high word as a signed 16-bit value: -120 travels as 0xFF88.
    const MSG msg{target->hwnd,
                  horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                  MAKEWPARAM(static_cast<int>(MouseKeyFlags()), turn),
                  MAKELPARAM(screen.x, screen.y),
                  static_cast<DWORD>(GetClock().TickMs()),
                  screen};
    return detail::PostInput(*target, msg);
}

bool InjectKey(UINT vk, bool down) {
    return PostKey(vk, down, 0);
}

bool InjectCharacter(wchar_t character) {
    // With no modifiers held, the press of character 0x00E9 travels with lParam
    // 0x000000E900000001: the character above, PostKey's flags below.
    const LPARAM packet = static_cast<LPARAM>(static_cast<std::uint64_t>(character) << detail::kPacketCharacterShift);
    return PostKey(VK_PACKET, true, packet) && PostKey(VK_PACKET, false, packet);
}

short GetKeyState(int vk) {
    std::lock_guard lock(detail::KernelMutex());
    const BYTE key = detail::Input().keys[static_cast<std::size_t>(vk) & 0xFF];
    // A stored 0x81 becomes 0x8001, so a key that is down gives a negative result.
    return static_cast<short>((key & 0x80 ? kKeyDown : 0) | (key & 0x01));
}

POINT GetCursorPos() {
    std::lock_guard lock(detail::KernelMutex());
    return detail::Input().cursor;
}

}  // namespace plat
