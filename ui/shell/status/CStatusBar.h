#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/CMemorySurface.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/tooltips/CToolTipManager.h"
#include "ui/shell/status/CStatusBarEdit.h"
#include "ui/shell/status/StatusBarLayout.h"

class CClient;

// The main window's status bar: a status bar control taken over and painted entirely here, with five panes (the
// user's presence and status message, pending notifications, connection quality, history maintenance, emergency),
// their tooltips, the click handlers the main window binds to panes 0, 1 and 4, and the status message edited in
// place over pane 0 (a right click on it; Enter or leaving the box stores it through the controller, Escape
// cancels). The pane setters run on any thread under the bar's lock; everything else on the UI thread.
class CStatusBar : public kit::KitWindow {
public:
    // The point where the pane's menu opens and the pane's icon rectangle, both in screen coordinates.
    using ClickHandler = std::function<void(int x, int y, const plat::RECT& icon)>;
    static constexpr int kEditId = 1;
    static constexpr int kMaxMessage = 64;

    CStatusBar() = default;
    ~CStatusBar() override;

    // Takes over an existing status bar control.
    using kit::KitWindow::SubclassWindow;
    // On the taken-over control: its parts, the handlers, the drop-down mark and, with a controller, the edit box.
    // A minimum height outside 6 to 99 leaves the control's own.
    bool Create(ClickHandler status, ClickHandler notifications, ClickHandler emergency, CClient* client,
                int minHeight);

    void SetStatusPane(std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize, const std::wstring& text);
    void SetNotificationsPane(std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize,
                              const std::wstring& tooltip);
    void SetConnectionPane(std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize,
                           const std::wstring& tooltip);
    void SetMaintenancePane(std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize,
                            const std::wstring& tooltip);
    void SetEmergencyPane(std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize,
                          const std::wstring& tooltip);
    void SetEmergencyText(bool visible, const std::wstring& text, const std::wstring& tooltip);
    void SetStatusText(const std::wstring& text);
    // Panes 0 to 3; pane 4 shows and hides with SetEmergencyText.
    void SetPaneVisible(int pane, bool visible);
    // Panes 0 and 1.
    void SetPaneEnabled(int pane, bool enabled);

    // What a pane shows now: for the window's own readers, who ask rather than paint.
    struct PaneView {
        bool visible = false;
        bool enabled = false;
        int frame = 0;
        std::wstring text;
        std::wstring tooltip;
    };
    PaneView GetPaneView(int pane) const;

    void SetEditable(bool editable);
    bool IsEditing() const { return m_editing; }
    // Posted, so that any code may ask: the end of editing with a commit, or the box placed anew.
    void RequestEndEdit();
    void RequestEditReposition();
    // For the main window's message filter: true when it took Enter or Escape addressed to the edit box.
    bool PreTranslateEditKey(const plat::MSG& message);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    struct Pane {
        std::shared_ptr<CAnimation> icon;
        int frame = 0;
        plat::SIZE iconSize{};
        plat::SIZE markSize{};
        std::wstring text;
        plat::SIZE textSize{};  // 0: measure again
        std::wstring tooltip;
        ClickHandler handler;
        bool enabled = true;
        bool visible = true;
    };

    // Under the lock.
    void SetIconPane(int pane, std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize, bool withMark);
    // Panes 1 to 4: the icon and the tooltip; pane 1 with the drop-down mark.
    void SetTooltipPane(int pane, std::shared_ptr<CAnimation> icon, int frame, plat::SIZE iconSize,
                        const std::wstring& tooltip);
    void Repaint();
    void MakeEditBox();
    void LoadMark();

    // Under the lock.
    shell::BarPanes Extents(plat::HDC dc);
    shell::BarLayout Layout(const shell::BarPanes& extents) const;
    shell::BarLayout CurrentLayout(shell::BarPanes& extents);
    void DrawPane(plat::HDC dc, const Pane& pane, const shell::PaneRects& rects);
    void UpdateTooltips(const shell::BarLayout& layout);

    void Paint();
    void OnSetFont(plat::WPARAM wParam);
    void OnLeftButtonDown(plat::POINT point);
    void OnRightButtonDown(plat::POINT point);
    plat::RECT GetEditRect();
    void BeginEdit();
    void EndEdit(bool commit);

    mutable std::mutex m_lock;  // the panes and the re-layout flag
    std::array<Pane, shell::kStatusPaneCount> m_panes;
    bool m_relayout = true;

    CAnimation m_mark;
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    plat::HFONT m_font = nullptr;
    CClient* m_client = nullptr;
    CToolTipManager m_toolTips;

    CStatusBarEdit m_edit;
    plat::RECT m_editBorders{};
    bool m_editable = false;
    bool m_editing = false;
    int m_editCode = 0;
    std::wstring m_editText;
    plat::HWND m_previousFocus = nullptr;
};
