#include "program/DetectDisplay.h"

#include "platform/kernel/Diagnostics.h"

namespace {

Desktop StartDesktop() {
    Desktop desktop;
    desktop.presenter = plat::X11Presenter::Start();
    if (desktop.presenter) {
        // Without a tray manager the icons wait for one; a tray that cannot start leaves the window alone.
        desktop.tray = plat::X11Tray::Start();
        // What the program copies (the support address, say) reaches the other programs only through the display.
        desktop.clipboard = plat::X11Clipboard::Start();
    }
    return desktop;
}

}  // namespace

std::optional<Desktop> DetectDisplay(std::vector<std::string>& notes) {
    plat::SetDiagnosticReporter([&notes](std::string_view line) { notes.emplace_back(line); });
    Desktop desktop = StartDesktop();
    plat::SetDiagnosticReporter(nullptr);
    if (!desktop.presenter) {
        return std::nullopt;
    }
    return desktop;
}
