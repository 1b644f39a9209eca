#pragma once

#include <memory>

namespace plat {

// Shows the notification area's icons in the X display's system tray (the XEmbed system-tray protocol) on the
// layer's one X connection: each icon is a small X window docked into the tray manager, and a press, release or
// double click on it reaches the icon's window as its callback message, with the cursor at the click. The pointer
// resting on an icon shows its tip as our own tooltip. A tray manager taking the tray's selection is a new
// notification area: the icons are forgotten and "TaskbarCreated" asks for them again. Without a tray manager no
// icon is shown; the icons are kept until one appears and "TaskbarCreated" asks for them.
class X11Tray {
public:
    // Null, with a log line, without a display. Started and ended on the UI thread, whose message loop runs the
    // tip's windows.
    static std::unique_ptr<X11Tray> Start();
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    class Impl;
    explicit X11Tray(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat
