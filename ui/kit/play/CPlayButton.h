#pragma once

#include <memory>
#include <string>

#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/play/IPlayButtonCallback.h"
#include "ui/kit/play/PlayStripLayout.h"

namespace LNG {
class CSection;
}

// Three buttons in one owner-drawn button control, side by side and centred: Previous message, Play/Pause and Next
// message, pressed with the mouse or walked and pressed with the keyboard; the owner hears of the presses through
// its IPlayButtonCallback. The control's window text names the focused sub-button for screen readers. The owner
// subclasses a template button (WS_CHILD, WS_VISIBLE, BS_OWNERDRAW, with its tab stop) with it and sends it the
// WM_DRAWITEM messages it gets, which the control answers TRUE for its own window. Used on the UI thread.
class CPlayButton : public kit::KitWindow {
public:
    // Sub-buttons: 0 none, 1 Previous, 2 Play/Pause, 3 Next.
    enum SubButton { kNone = 0, kPrevious = 1, kPlayPause = 2, kNext = 3 };

    // The callback is not owned and outlives the window.
    explicit CPlayButton(IPlayButtonCallback* callback);
    ~CPlayButton() override;

    using kit::KitWindow::SubclassWindow;

    // Nothing before the control has a parent.
    void LoadImage(bool large);
    // The texts of the owner's language section; empty ones (or all, without a section) take the English ones.
    void LoadTexts(const std::shared_ptr<LNG::CSection>& section);
    virtual void SetPlaying(bool playing);
    // Sets the sub-buttons' widths for the normal or the large image and answers the image's PNG resource.
    virtual int SelectImage(bool large);

    int GetStripWidth() const { return m_layout.StripWidth(); }
    int GetRowHeight() const { return m_image.GetFrameHeight(); }
    bool IsPlaying() const { return m_playing; }
    int GetFocusedSubButton() const { return m_focused; }
    // The sub-button under a client point, 0 for none.
    int HitTest(plat::POINT point) const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    bool OnDrawItem(const plat::DRAWITEMSTRUCT& item);
    void DrawSubButtons(plat::HDC dc, int origin);
    void DrawFocus(plat::HDC dc, int origin);
    void OnSetFocus(plat::HWND previous);
    void OnMousePress(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void OnMouseMove(plat::POINT point);
    void OnMouseRelease(plat::POINT point);
    void OnKeyDown(plat::WPARAM key);
    void Walk(bool forward);
    void Press(int subButton);
    void Repaint(bool now = false);
    void UpdateWindowText();
    void DropBuffer();

    IPlayButtonCallback* m_callback;
    CAnimation m_image;
    kit::PlayStripLayout m_layout;
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    bool m_playing = false;
    int m_focused = kNone;
    int m_pressed = kNone;
    int m_underMouse = kNone;
    plat::POINT m_lastPoint{-1, -1};
    bool m_focusFromMouse = false;
    bool m_inPress = false;
    std::wstring m_playText;
    std::wstring m_pauseText;
    std::wstring m_previousText;
    std::wstring m_nextText;
};
