#pragma once

#include <string>

#include "platform/ui/Messages.h"

namespace kit {

// The tooltip of one of the kit's image buttons: made for the button on first use, waiting the double-click time, and
// showing the latest text, which it asks of the button (TTN_GETDISPINFOW) so that a new text needs no new tool. The
// button relays its mouse messages and hands its WM_NOTIFY here first. UI thread.
class ButtonTooltip {
public:
    ButtonTooltip() = default;
    ~ButtonTooltip();
    ButtonTooltip(const ButtonTooltip&) = delete;
    ButtonTooltip& operator=(const ButtonTooltip&) = delete;

    // The tool covers `rect` of the button; false without a button.
    bool Set(plat::HWND button, const plat::RECT& rect, const std::wstring& text);
    void Relay(plat::HWND button, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) const;
    // Answers the tooltip's request of its text; false for any other notification.
    bool Answer(plat::LPARAM notification);

private:
    void Create(plat::HWND button);

    plat::HWND m_window = nullptr;
    std::wstring m_text;
};

}  // namespace kit
