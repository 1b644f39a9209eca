#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/drawing/CAnimation.h"

class CClient;

// What every small message dialog shares, whatever its template: the window icons of its icon source, the bold
// title font, a position centred on its parent within the work area, a status icon drawn where the derived dialog
// puts it, a flat background, links opened through the URL opener, and anchored controls. A derived dialog
// overrides ProcessWindowMessage with its own map, chaining to this one's. Used on the UI thread; as a message
// filter it gives a modeless instance the dialog keys of the main loop.
class CSmallIconDlgBase : public plat::CDialogImpl<CSmallIconDlgBase>, public plat::CMessageFilter {
public:
    CSmallIconDlgBase(int iconIndex, CClient* client, plat::HWND iconSource);
    ~CSmallIconDlgBase() override;
    CSmallIconDlgBase(const CSmallIconDlgBase&) = delete;
    CSmallIconDlgBase& operator=(const CSmallIconDlgBase&) = delete;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;
    bool PreTranslateMessage(plat::MSG* msg) override;

protected:
    // The derived set-up; the control to focus, or null.
    virtual plat::HWND OnInitDialog() = 0;
    virtual void OnDestroyDialog() {}
    // True when it painted everything itself, so that no icon is drawn.
    virtual bool OnPaintDialog(plat::HDC /*dc*/) { return false; }

    CClient* Client() const { return m_client; }
    const std::wstring& Caption() const { return m_caption; }
    plat::HFONT BoldFont() const { return m_boldFont; }
    CAnimation& IconStrip() { return m_iconStrip; }
    CControlPositioner& Positioner() { return m_positioner; }
    void SetIconPosition(int x, int y);
    void SetIconIndex(int index) { m_iconIndex = index; }
    // The branding's large status-icon strip, its icon drawn at (t, t) where t is the top of `anchor` in the
    // client area, level with the dialog's first line.
    void LoadBrandingIcons(plat::HWND anchor);

private:
    plat::LRESULT OnInitDialogMessage(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    void MakeBoldFont();
    void CentreOnParent();

    int m_iconIndex;
    plat::POINT m_iconPosition{0, 0};
    plat::HFONT m_boldFont = nullptr;
    CAnimation m_iconStrip;
    CClient* m_client;
    plat::HWND m_iconSource;
    std::wstring m_caption;
    CControlPositioner m_positioner;
};
