#pragma once

// The mouse and keys of the list view: selection by clicks and keys (Shift ranges from the anchor, Ctrl toggles
// and moves the focus alone), drag detection, clicks, double clicks and activation told to the parent. Used on the
// list's thread.

#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

// WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK.
void OnButtonDown(HWND hwnd, ListViewData& data, UINT message, WPARAM keys, LPARAM lParam);
void OnMouseMove(HWND hwnd, ListViewData& data, WPARAM keys, LPARAM lParam);
// WM_LBUTTONUP, WM_RBUTTONUP.
void OnButtonUp(HWND hwnd, ListViewData& data, UINT message, LPARAM lParam);
void OnKeyDown(HWND hwnd, ListViewData& data, WPARAM vk);

}  // namespace plat::detail
