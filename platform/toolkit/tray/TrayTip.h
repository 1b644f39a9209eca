#pragma once

// Internal to the tray on the display.

#include <mutex>
#include <optional>

#include "platform/ui/Messages.h"

namespace plat::detail {

// The tip of the tray icon under the pointer, shown as our own tooltip beside the pointer once the pointer has
// rested there for the tooltip's initial delay, hidden when it leaves or presses the icon. Its windows belong to
// the thread that makes it, which must run a message loop (the UI thread that starts the tray) and destroy it;
// Hover and Leave come from any thread.
class TrayTip {
public:
    TrayTip();
    ~TrayTip();
    TrayTip(const TrayTip&) = delete;
    TrayTip& operator=(const TrayTip&) = delete;

    // The pointer came to the icon of (hwnd, id) at `screen`.
    void Hover(HWND hwnd, UINT id, POINT screen);
    void Leave();

private:
    struct Hovered {
        HWND hwnd;
        UINT id;
        POINT screen;
    };

    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnHoverChanged();
    void Show();
    void Hide();

    HWND m_window = nullptr;  // hears the hover's changes and owns the tooltip
    HWND m_tip = nullptr;
    std::mutex m_mutex;
    std::optional<Hovered> m_hovered;  // guarded by m_mutex
};

}  // namespace plat::detail
