/*
 * Sets fonts on a window tree and reads window texts, answering missing windows with no action or
 * an empty string.
 */
#include "ui/kit/wizards/WindowTexts.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"

namespace WIZARDS {

void SetFontRecursive(plat::HWND window, plat::HFONT font) {
    if (!window || !font) {
        return;
    }
    const auto send = [font](plat::HWND target) {
        plat::SendMessage(target, plat::WM_SETFONT, reinterpret_cast<plat::WPARAM>(font), 1);
    };
    send(window);
    // EnumChildWindows also visits grandchildren, so no recursion is needed; returning true keeps
    // the enumeration going.
    plat::EnumChildWindows(window, [&](plat::HWND child) {
        send(child);
        return true;
    });
}

std::wstring GetWindowTextString(plat::HWND window) {
    return window && plat::IsWindow(window) ? plat::GetWindowText(window) : std::wstring();
}

std::wstring GetDlgItemTextString(plat::HWND dialog, int id) {
    if (!dialog || id <= 0) {
        return {};
    }
    // A control that does not exist comes back as null, which GetWindowTextString turns into an
    // empty string.
    return GetWindowTextString(plat::GetDlgItem(dialog, id));
}

}  // namespace WIZARDS
