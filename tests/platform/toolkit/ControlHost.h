#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/ui/Window.h"
#include "tests/support/UiHarness.h"

namespace test {

// What a control told its parent, in order: WM_COMMAND codes, WM_NOTIFY codes, and scroll messages.
struct Notice {
    plat::UINT message;
    plat::UINT code;
    plat::HWND from;
    int position = 0;  // the high word of a scroll message's wParam

    bool operator==(const Notice&) const = default;
};

// A visible top-level window at (100, 100) that records what its controls tell it; `answer` may answer a
// WM_NOTIFY itself (a refusal, say). Mouse and keys are injected as a user would make them.
class ControlHost {
public:
    ControlHost();
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    plat::HWND Window() const { return m_window; }
    plat::HWND Create(const wchar_t* className, plat::DWORD style, plat::RECT rect, int id = 1,
                      const wchar_t* text = L"");

    std::vector<Notice>& Notices();
    // Codes of the notices of one message kind.
    std::vector<plat::UINT> Codes(plat::UINT message);
    std::function<plat::LRESULT(const plat::NMHDR&)> answer;
    // Sees every message the window gets first (an owner-drawn control's WM_DRAWITEM, say); a value answers it.
    std::function<std::optional<plat::LRESULT>(plat::UINT, plat::WPARAM, plat::LPARAM)> handle;

    // Types characters through key presses (capitals and "!" with Shift) and runs the queue.
    void Type(const std::wstring& text);
    // Presses a key, with `modifier` held when given, and runs the queue (through `dialog`'s dialog manager when
    // given).
    void Press(plat::UINT vk, plat::UINT modifier = 0, plat::HWND dialog = nullptr);
    // A press and release of the left button at a point of `hwnd`'s client area.
    void Click(plat::HWND hwnd, plat::POINT client);
    void Mouse(plat::UINT message, plat::HWND hwnd, plat::POINT client);

private:
    plat::HWND m_window = nullptr;
};

// Presses and releases a key, with `modifier` held when given, and runs the queue as RunQueueUntilIdle does.
void PressKey(plat::UINT vk, plat::UINT modifier = 0, plat::HWND dialog = nullptr);

}  // namespace test
