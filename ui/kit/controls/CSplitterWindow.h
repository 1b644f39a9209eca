#pragma once

#include "ui/kit/controls/KitWindow.h"

// Two panes one above the other with a bar between them that the mouse drags. The position is the top pane's
// height; with kKeepBottomPane a resize of the splitter keeps the bottom pane's height and gives the change to the
// top pane. The panes are the splitter's children, whose notifications go on to the splitter's parent. UI thread.
class CSplitterWindow : public kit::KitWindow {
public:
    static constexpr plat::DWORD kKeepBottomPane = 0x0002;

    CSplitterWindow() = default;
    CSplitterWindow(const CSplitterWindow&) = delete;
    CSplitterWindow& operator=(const CSplitterWindow&) = delete;

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::DWORD extendedStyle, plat::UINT id = 0);
    void SetSplitterPanes(plat::HWND top, plat::HWND bottom);
    // Kept so that both panes stay at least empty and the bar inside the splitter.
    void SetSplitterPos(int position);
    int GetSplitterPos() const { return m_position; }
    void SetBarThickness(int thickness);
    int GetBarThickness() const { return m_bar; }
    // The bar's rectangle in the splitter's client coordinates.
    plat::RECT GetBarRect() const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    static bool Register();
    void OnSize(int width, int height);
    void UpdatePanes();
    int Clamped(int position) const;

    plat::DWORD m_extendedStyle = 0;
    plat::HWND m_top = nullptr;
    plat::HWND m_bottom = nullptr;
    int m_position = 0;
    int m_bar = 4;
    plat::SIZE m_size{0, 0};
    // While the bar is dragged: the grab's offset from the bar's top.
    bool m_dragging = false;
    int m_grab = 0;
};
