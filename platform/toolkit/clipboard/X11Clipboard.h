#pragma once

#include <memory>

namespace plat {

// Makes the process's clipboard the X display's CLIPBOARD selection, on the layer's one X connection: text put on
// the clipboard is offered to other programs (UTF8_STRING, and TARGETS naming it), and once another program takes
// the selection the clipboard's text is read from it (UTF8_STRING, else STRING), at most
// detail::kMaxSelectionBytes and within a second and a half, or none.
class X11Clipboard {
public:
    // Null, with a log line, without a display.
    static std::unique_ptr<X11Clipboard> Start();
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    class Impl;
    explicit X11Clipboard(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat
