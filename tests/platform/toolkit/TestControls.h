#pragma once

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace test {

// Small control classes that answer WM_GETDLGCODE as the standard controls do: a button (push, default push or
// radio by its style; BM_CLICK and a press with the mouse or Space send BN_CLICKED to its parent), a label
// (DLGC_STATIC), an edit box (characters and arrows are its own) and a control that wants every key but Escape.
// Registered once under the given class names.
void RegisterTestControls(const wchar_t* button = L"TestButton", const wchar_t* label = L"TestStatic");

constexpr const wchar_t* kTestEdit = L"TestEdit";
constexpr const wchar_t* kTestWantsAllKeys = L"TestWantsAllKeys";

// The keys and characters that reached controls of the kinds above that take them, in order.
struct ControlInput {
    plat::HWND hwnd;
    plat::UINT message;
    plat::WPARAM wParam;
};
std::vector<ControlInput>& ReceivedInput();

}  // namespace test
