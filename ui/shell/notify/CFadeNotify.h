#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/CMemorySurface.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/notify/CNotificationBase.h"

class CClient;

// The pop-up at the bottom right of the work area: the contact's picture, the state of its conversation and a
// one-line title on the background picture, a layered window that fades in, hides by itself after a delay, can
// be dragged (its bottom-right corner, the anchor, is kept in the settings) and turns a click into the contact's
// window. Shown topmost without activation, so that it never takes the focus. Show runs on any thread; the
// layout, painting and hiding on the UI thread, which makes and destroys the object.
class CFadeNotify : public CNotificationBase, public kit::KitWindow {
public:
    static constexpr plat::UINT UM_NOTIFY_LAYOUT = 0x501;
    static constexpr plat::UINT UM_NOTIFY_HIDE = 0x502;
    static constexpr plat::UINT_PTR kFadeTimer = 1;
    static constexpr plat::UINT_PTR kHideTimer = 2;
    static constexpr plat::UINT kFadeMs = 70;
    static constexpr plat::UINT kHideMs = 3000;
    static constexpr int kFadeStep = 25;
    static constexpr int kMargin = 5;
    static constexpr int kSlice = 20;
    static constexpr int kDragThreshold = 4;
    // An anchor coordinate of this value is unset.
    static constexpr plat::LONG kUnset = 0x7FFF;

    CFadeNotify(CClient* client, plat::HWND mainWindow);
    ~CFadeNotify() override;

    void Show(const std::wstring& title, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& sender,
              int pictureFrame) override;
    void Hide(bool afterDelay) override;

    plat::POINT GetAnchor() const;
    plat::BYTE GetAlpha() const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void LoadImages();
    plat::RECT ComputeRect() const;
    void Layout();
    int LayoutWidth(const std::wstring& title) const;
    void Paint();
    void PaintContent(plat::HDC dc);
    void DrawStateIcons(plat::HDC dc, const BUDDY_::CItem& item, int centreY, plat::LONG& right);
    void DrawBackground(plat::HDC dc) const;
    void FadeStep();
    void HideNow();
    void OnTimer(plat::UINT_PTR timer);
    void OnClickActivate();
    void OnMouseMove(plat::POINT client);
    void OnButtonUp();

    CClient* m_client;
    plat::HWND m_mainWindow;
    mutable std::mutex m_lock;  // the texts, the item, the surfaces and the alpha
    std::wstring m_title;
    std::wstring m_sender;
    std::shared_ptr<BUDDY_::CItem> m_item;
    int m_pictureFrame = 0;
    CAnimation m_receiving;
    CAnimation m_sending;
    CAnimation m_connected;
    CAnimation m_muted;
    CAnimation m_picture;
    THEMES::OFFSCREEN::CMemorySurface m_background;
    THEMES::OFFSCREEN::CMemorySurface m_surface;
    std::vector<plat::BYTE> m_alphaBytes;
    plat::HFONT m_font = nullptr;
    plat::BYTE m_alpha = 0;
    int m_width = 0;
    int m_height = 0;
    plat::POINT m_anchor{kUnset, kUnset};
    plat::POINT m_pressPoint{};
    bool m_dragging = false;
};
