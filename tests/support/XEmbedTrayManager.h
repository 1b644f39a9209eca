#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace test {

// A small system tray on $DISPLAY, as a desktop's panel runs one: it takes the tray selection of screen 0 with a
// window at (x, y), announces itself (MANAGER) and docks the icon windows that ask (the XEmbed system-tray
// protocol), side by side from its left edge. Ending it ends the tray, as a panel that quits.
class XEmbedTrayManager {
public:
    static constexpr int kIconSize = 24;

    XEmbedTrayManager(int x, int y);
    ~XEmbedTrayManager();
    XEmbedTrayManager(const XEmbedTrayManager&) = delete;
    XEmbedTrayManager& operator=(const XEmbedTrayManager&) = delete;

    bool IsRunning() const { return m_window != 0; }
    // Handles the dock requests that arrived; call it while waiting for icons.
    void Poll();
    // The docked icon windows, in docking order.
    const std::vector<unsigned long>& Icons() const { return m_icons; }
    // Where the screen shows the docked icon at `index` (its centre).
    int IconCentreX(std::size_t index) const { return m_x + int(index) * kIconSize + kIconSize / 2; }
    int IconCentreY() const { return m_y + kIconSize / 2; }

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    int m_x;
    int m_y;
    std::vector<unsigned long> m_icons;
};

}  // namespace test
