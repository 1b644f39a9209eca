#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/clipboard/X11Clipboard.h"
#include "platform/toolkit/tray/X11Tray.h"
#include "platform/ui/X11Presenter.h"

// The display the windows show on: the presenter that shows them there, the system tray's icons and the clipboard
// shared with the display's other programs.
struct Desktop {
    std::unique_ptr<plat::X11Presenter> presenter;
    std::unique_ptr<plat::X11Tray> tray;
    std::unique_ptr<plat::X11Clipboard> clipboard;
};

// The display $DISPLAY names, when the presenter starts on it; else none, and the program runs without windows. What
// the layer reports meanwhile (why there is no display, say) goes to `notes` rather than to the standard error, for
// the log. On the thread that will be the UI thread, which the desktop must end on as well.
std::optional<Desktop> DetectDisplay(std::vector<std::string>& notes);
