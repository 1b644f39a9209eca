#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// Activation concerns top-level windows: the newly active one is raised and gets WM_ACTIVATE (whose default
// handling gives it the focus), the previously active one gets WM_ACTIVATE with WA_INACTIVE. A child given as
// `hwnd` stands for its top-level window. Returns the previously active window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The headless desktop has one user and no other programs: the foreground window is the active one.
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Moves the keyboard focus: WM_KILLFOCUS to the window losing it, WM_SETFOCUS to the one getting it, whose
// top-level window is activated first. Null takes the focus away. Returns the previous focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// A disabled window gets no mouse or keyboard input; disabling the window that holds the focus (or an ancestor of
// it) takes the focus away. WM_ENABLE tells the window. Returns whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Mouse messages go to the capture window wherever the pointer is, until it is released; the window losing the
// capture gets WM_CAPTURECHANGED. Returns the previous capture window.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace plat
