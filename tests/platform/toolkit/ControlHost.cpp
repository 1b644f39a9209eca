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
            g_notices.push_back({message, header.code, header.hwndFrom});
            return g_host && g_host->answer ? g_host->answer(header) : 0;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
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
    if (!GetClassInfo(kHostClass, &windowClass)) {
        windowClass.lpfnWndProc = HostProc;
        windowClass.lpszClassName = kHostClass;
        RegisterClass(&windowClass);
    }
    InitCommonControls();
    g_notices.clear();
    g_host = this;
    m_window = CreateWindowEx(0, kHostClass, L"Host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0, nullptr);
    Pump();
}

ControlHost::~ControlHost() {
    DestroyWindow(m_window);
    Pump();
    g_host = nullptr;
}

HWND ControlHost::Create(const wchar_t* className, DWORD style, RECT rect, int id, const wchar_t* text) {
    HWND control =
        CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, m_window, static_cast<UINT_PTR>(id), nullptr);
    Pump();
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
    for (wchar_t c : text) {
        if (c >= L'a' && c <= L'z') {
            Press(static_cast<UINT>(c - L'a' + 'A'));
        } else if (c >= L'A' && c <= L'Z') {
            Press(static_cast<UINT>(c), VK_SHIFT);
        } else if (c == L'!') {
            Press('1', VK_SHIFT);
        } else {
            Press(static_cast<UINT>(c));  // digits and the space
        }
    }
}

void ControlHost::Press(UINT vk, UINT modifier, HWND dialog) {
    PressKey(vk, modifier, dialog);
}

void PressKey(UINT vk, UINT modifier, HWND dialog) {
    if (modifier) {
        InjectKey(modifier, true);
    }
    InjectKey(vk, true);
    InjectKey(vk, false);
    if (modifier) {
        InjectKey(modifier, false);
    }
    Pump(dialog);
}

void ControlHost::Mouse(UINT message, HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    InjectMouse(message, client);
    Pump();
}

void ControlHost::Click(HWND hwnd, POINT client) {
    Mouse(WM_MOUSEMOVE, hwnd, client);
    Mouse(WM_LBUTTONDOWN, hwnd, client);
    Mouse(WM_LBUTTONUP, hwnd, client);
}

void Pump(HWND dialog) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!dialog || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

}  // namespace test
