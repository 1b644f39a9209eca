#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class CAnimation;
class CCustomization;
class CStatusBar;

namespace shell {

// The status bar's report panes: the notifications waiting (pane 1), the connection's quality (pane 2) and the
// history's maintenance (pane 3), each with its icon strip. Any thread, as the bar's pane setters are.
class StatusPanes {
public:
    explicit StatusPanes(CStatusBar& bar) : m_bar(bar) {}

    // The strips: the branding's small status icons, the quality strip (PNG 307) and the maintenance strip (254).
    void LoadIcons(const CCustomization& customization);
    // The branding's small status icons, null before LoadIcons.
    std::shared_ptr<CAnimation> GetStatusStrip() const { return Strip(m_status); }
    // Pane 0: the own status's frame of the status strip and its text, enabled or greyed.
    void ShowStatus(int frame, const std::wstring& text, bool enabled);
    void EnableStatus(bool enabled);
    // Shown while `count` notifications wait, with the status strip's `frame`; hidden for none.
    void ShowNotifications(std::size_t count, int frame);
    // The quality `level` (0 to 5) with its text; hidden for an empty text.
    void ShowConnection(int level, const std::wstring& text);
    // Shown with its text while the history's maintenance runs; hidden for an empty text.
    void ShowMaintenance(const std::wstring& text);
    void HideMaintenance() { ShowMaintenance({}); }

private:
    std::shared_ptr<CAnimation> Strip(const std::shared_ptr<CAnimation>& strip) const;

    CStatusBar& m_bar;
    mutable std::mutex m_lock;  // the strips
    std::shared_ptr<CAnimation> m_status;
    std::shared_ptr<CAnimation> m_quality;
    std::shared_ptr<CAnimation> m_maintenance;
};

}  // namespace shell
