/*
 * Gives control tests a parent window that logs what its controls report, and feeds it injected
 * input. The window procedure is a plain function, so it reaches the current host and the log
 * through two file-wide variables; this allows one live host at a time. Input calls inject an
 * event and then run the queue until idle, so its effects are in the log when they return.
 */
#include "tests/platform/toolkit/ControlHost.h"

#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"

namespace test {
namespace {

using namespace plat;

constexpr const wchar_t* kHostClass = L"TestControlHost";

std::vector<Notice> g_notices;
ControlHost* g_host = nullptr;

// `handle` goes first, and a message it answers is not logged; with no value from it, the message
// goes on to the switch.
LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_host && g_host->handle) {
        if (const auto answer = g_host->handle(message, wParam, lParam)) {
            return *answer;
        }
    }
    switch (message) {
        case WM_COMMAND:
            g_notices.push_back({message, HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
            return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            // Logged before `answer` is asked, so a refused notification still shows in the log.
            g_notices.push_back({message, header.code, header.hwndFrom});
            return g_host && g_host->answer ? g_host->answer(header) : 0;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The cast keeps the sign of the position: a high word of 0xFFFF reads as -1, not
            // 65535.
            g_notices.push_back(
                {message, LOWORD(wParam), reinterpret_cast<HWND>(lParam), static_cast<std::int16_t>(HIWORD(wParam))});
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

ControlHost::ControlHost() {
    WNDCLASS windowClass;
    // The class outlives a host, so a later host in the same process finds it and skips the
    // registration.
    if (!GetClassInfo(kHostClass, &windowClass)) {
        windowClass.lpfnWndProc = HostProc;
        windowClass.lpszClassName = kHostClass;
        RegisterClass(&windowClass);
    }
    InitCommonControls();
    g_notices.clear();
    // Set before the window is made, because creation already sends messages to HostProc.
    g_host = this;
    m_window = CreateWindowEx(0, kHostClass, L"Host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0, nullptr);
    RunQueueUntilIdle();
}

ControlHost::~ControlHost() {
    // Destroyed while g_host is still set, so `handle` and `answer` also see the closing messages;
    // clearing it afterwards keeps HostProc off a dead host.
    DestroyWindow(m_window);
    RunQueueUntilIdle();
    g_host = nullptr;
}

HWND ControlHost::Create(const wchar_t* className, DWORD style, RECT rect, int id, const wchar_t* text) {
    HWND control =
        CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, m_window, static_cast<UINT_PTR>(id), nullptr);
    RunQueueUntilIdle();
    return control;
}

std::vector<Notice>& ControlHost::Notices() {
    return g_notices;
}

std::vector<UINT> ControlHost::Codes(UINT message) {
    std::vector<UINT> codes;
    for (const auto& notice : g_notices) {
        if (notice.message == message) {
            codes.push_back(notice.code);
        }
    }
    return codes;
}

void ControlHost::Type(const std::wstring& text) {
    // The queue runs after each character, so a control has dealt with one before the next is
    // injected.
    for (wchar_t c : text) {
        input::Type(std::wstring(1, c));
        RunQueueUntilIdle();
    }
}

void ControlHost::Press(UINT vk, UINT modifier, HWND dialog) {
    PressKey(vk, modifier, dialog);
}

void PressKey(UINT vk, UINT modifier, HWND dialog) {
    input::Press(vk, modifier);
    RunQueueUntilIdle(dialog);
}

void ControlHost::Mouse(UINT message, HWND hwnd, POINT client) {
    input::Mouse(message, hwnd, client);
    RunQueueUntilIdle();
}

void ControlHost::Click(HWND hwnd, POINT client) {
    Mouse(WM_MOUSEMOVE, hwnd, client);
    Mouse(WM_LBUTTONDOWN, hwnd, client);
    Mouse(WM_LBUTTONUP, hwnd, client);
}

}  // namespace test
