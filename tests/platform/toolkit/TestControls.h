#pragma once

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace test {

// The system classes, and small control classes that answer WM_GETDLGCODE as the standard controls do: an edit
// box (characters and arrows are its own) and a control that wants every key but Escape. Registered once.
void RegisterTestControls();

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
