/*
 * Gives tests a real window that feeds a hot key manager. Queued messages reach Proc when
 * PumpUntil dispatches them; Proc finds the owning object in the window's user data and calls
 * Handle. Handle passes hot keys on, counts learning messages and sends raw input through
 * OnRawInput, which turns keyboard and mouse records into key states. The window has to exist
 * before the manager is created and has to outlive it.
 */
#include "tests/audio/HotKeyWindow.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/input/HotKeys.h"
#include "platform/input/RawInput.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

constexpr const wchar_t* kClassName = L"TalvikHotKeyWindow";

plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // The object pointer given to CreateWindowEx can first be read from this message. Whatever
    // arrives earlier finds no user data and takes the default handling below.
    if (message == plat::WM_NCCREATE) {
        auto* create = reinterpret_cast<plat::CREATESTRUCT*>(lParam);
        plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<HotKeyWindow*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
    return window ? window->Handle(message, wParam, lParam) : plat::DefWindowProc(hwnd, message, wParam, lParam);
}

struct ButtonFlags {
    std::uint32_t virtualKey;
    plat::WORD down;
    plat::WORD up;
};

// The main window's order of the transitions in one record.
constexpr std::array kButtons = {
    ButtonFlags{1, plat::RI_MOUSE_LEFT_BUTTON_DOWN, plat::RI_MOUSE_LEFT_BUTTON_UP},
    ButtonFlags{4, plat::RI_MOUSE_MIDDLE_BUTTON_DOWN, plat::RI_MOUSE_MIDDLE_BUTTON_UP},
    ButtonFlags{2, plat::RI_MOUSE_RIGHT_BUTTON_DOWN, plat::RI_MOUSE_RIGHT_BUTTON_UP},
    ButtonFlags{5, plat::RI_MOUSE_BUTTON_4_DOWN, plat::RI_MOUSE_BUTTON_4_UP},
    ButtonFlags{6, plat::RI_MOUSE_BUTTON_5_DOWN, plat::RI_MOUSE_BUTTON_5_UP},
};

}  // namespace

HotKeyWindow::HotKeyWindow() {
    // The window class is registered once per process, however many windows the tests create,
    // because registering the same name again would fail.
    static const bool registered = [] {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = kClassName;
        return plat::RegisterClass(&windowClass);
    }();
    (void)registered;
    m_window = plat::CreateWindowEx(0, kClassName, L"", 0, 0, 0, 0, 0, nullptr, 0, this);
    m_manager = CreateHotKeyManager(m_window);
}

HotKeyWindow::~HotKeyWindow() {
    // The manager was created with this window's handle, so it goes first, while the handle is
    // still valid.
    m_manager.reset();
    plat::DestroyWindow(m_window);
}

bool HotKeyWindow::PumpUntil(const std::function<bool()>& done) {
    // The queue is drained before each check, so `done` sees the effect of every message that was
    // waiting.
    return Eventually([&] {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            plat::DispatchMessage(&msg);
        }
        return done();
    });
}

plat::LRESULT HotKeyWindow::Handle(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_HOTKEY:
            m_manager->OnHotKeyMessage(static_cast<int>(wParam));
            return 0;
        case plat::WM_INPUT:
            OnRawInput(lParam);
            return 0;
        case kLearnedMessage:
            ++m_learned;
            return 0;
        default:
            return plat::DefWindowProc(m_window, message, wParam, lParam);
    }
}

void HotKeyWindow::OnRawInput(plat::LPARAM lParam) {
    const auto handle = reinterpret_cast<plat::HRAWINPUT>(lParam);
    plat::UINT size = 0;
    // Without a buffer the call only reports the record's size, which the second call needs.
    plat::GetRawInputData(handle, plat::RID_INPUT, nullptr, &size, sizeof(plat::RAWINPUTHEADER));
    std::vector<std::uint8_t> record(size);
    if (size < sizeof(plat::RAWINPUT) ||
        plat::GetRawInputData(handle, plat::RID_INPUT, record.data(), &size, sizeof(plat::RAWINPUTHEADER)) != size) {
        return;
    }
    plat::RAWINPUT input;
    // The bytes are copied into a real RAWINPUT because the vector holds plain bytes, not an
    // object of that type.
    std::memcpy(&input, record.data(), sizeof(input));
    if (input.header.dwType == plat::RIM_TYPEKEYBOARD) {
        m_manager->SetKeyState(input.data.keyboard.VKey, input.data.keyboard.Message == plat::WM_KEYDOWN);
    } else if (input.header.dwType == plat::RIM_TYPEMOUSE) {
        // One record can carry several transitions, so every button is tested and nothing ends the
        // loop early. Down comes before up, so a button with both flags ends up released.
        for (const ButtonFlags& button : kButtons) {
            if (input.data.mouse.usButtonFlags & button.down) {
                m_manager->SetKeyState(button.virtualKey, true);
            }
            if (input.data.mouse.usButtonFlags & button.up) {
                m_manager->SetKeyState(button.virtualKey, false);
            }
        }
    } else {
        m_manager->OnRawInput(record);
    }
}

}  // namespace test
