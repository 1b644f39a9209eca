/*
 * Supplies two small window classes whose answers to WM_GETDLGCODE are known, for tests of
 * keyboard handling. Their procedures append the input they take to one shared list and hand the
 * rest to a common handler, which keeps the font and otherwise defers to DefWindowProc.
 * RegisterTestControls has to run before a window of either class is made. Nothing here empties
 * the list, so a test that compares it must clear it first.
 */
#include "tests/platform/toolkit/TestControls.h"

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowTree.h"

namespace test {
namespace {

using namespace plat;

constexpr int kFontSlot = 0;

LRESULT Common(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFONT:
            SetWindowLongPtr(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtr(hwnd, kFontSlot);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT Record(HWND hwnd, UINT message, WPARAM wParam) {
    ReceivedInput().push_back({hwnd, message, wParam});
    return 0;
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_KEYDOWN:
        case WM_CHAR:
        case EM_SETSEL:
            return Record(hwnd, message, wParam);
        default:
            return Common(hwnd, message, wParam, lParam);
    }
}

LRESULT WantsAllProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            // lParam may be null when no particular key is in question; that case gets the answer
            // that claims all keys.
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            const bool escape = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
            return escape ? DLGC_WANTCHARS : DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        }
        case WM_KEYDOWN:
        case WM_CHAR:
            return Record(hwnd, message, wParam);
        default:
            return Common(hwnd, message, wParam, lParam);
    }
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASS windowClass;
    // A name can be registered once, so returning here lets several tests call
    // RegisterTestControls.
    if (GetClassInfo(name, &windowClass)) {
        return;
    }
    windowClass.lpfnWndProc = proc;
    // Room for the font handle at kFontSlot; without it WM_SETFONT would have nowhere to write.
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.lpszClassName = name;
    RegisterClass(&windowClass);
}

}  // namespace

void RegisterTestControls() {
    RegisterSystemClasses();
    Register(kTestEdit, EditProc);
    Register(kTestWantsAllKeys, WantsAllProc);
}

std::vector<ControlInput>& ReceivedInput() {
    static std::vector<ControlInput> input;
    return input;
}

}  // namespace test
