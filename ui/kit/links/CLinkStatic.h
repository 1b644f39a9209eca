#pragma once

#include <string>

#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Cursor.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/links/LinkText.h"

// Messages of the link control.
constexpr plat::UINT UM_LINK_ACTIVATED = 0x410;  // posted: wParam the target (const wchar_t*), lParam the control
constexpr plat::UINT LSM_SETVALIGN = 0x411;
constexpr plat::UINT LSM_GETVALIGN = 0x412;
constexpr plat::UINT LSM_SETHALIGN = 0x413;
constexpr plat::UINT LSM_GETHALIGN = 0x414;
constexpr plat::UINT LSM_SETNOTIFYTARGET = 0x415;
constexpr plat::UINT LSM_GETNOTIFYTARGET = 0x416;
constexpr plat::UINT LSM_SETTRANSPARENT = 0x417;
constexpr plat::UINT LSM_GETTRANSPARENT = 0x418;
constexpr plat::UINT LSM_SETMARGINS = 0x419;
constexpr plat::UINT LSM_SETBORDER = 0x41A;
constexpr plat::UINT LSM_CALCHEIGHT = 0x41B;
constexpr plat::UINT LSM_CALCWIDTH = 0x41C;
constexpr plat::UINT LSM_GETLINEHEIGHT = 0x41D;
constexpr plat::UINT LSM_GETTEXTLENGTH = 0x41E;
constexpr plat::UINT LSM_GETTEXT = 0x41F;
constexpr plat::UINT LSM_SETNOTFOCUSABLE = 0x420;
constexpr plat::UINT LSM_GETNOTFOCUSABLE = 0x421;
constexpr plat::UINT LSM_SETLINKCOLOR = 0x422;
constexpr plat::UINT LSM_GETLINKCOLOR = 0x423;
constexpr plat::UINT UM_LINK_CLOSE = 0x424;  // posted: wParam 0, lParam the control

// The program's link text: wrapped text whose marked-up words are links ("%text%target%"). Activating a link
// (click, Enter or Space) posts its target to the notification window, which decides what to open: the control
// opens nothing itself. Targets are outside text (names, banners, server texts). Used on the UI thread.
class CLinkStatic : public kit::KitWindow {
public:
    static constexpr const wchar_t* kClassName = L"UrlStaticWndClass";
    static constexpr int kCloseBoxSize = 16;
    static constexpr std::size_t kMaxTarget = 255;

    CLinkStatic() = default;
    ~CLinkStatic() override = default;

    static bool RegisterClass();
    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id = 0);

    void SetText(const std::wstring& markup);
    void SetFont(plat::HFONT font);
    bool SetHorizontalAlign(int align);
    bool SetVerticalAlign(int align);
    void SetMargins(int x, int y);
    void ShowCloseButton(bool show);
    void SetBorder(bool border);
    void SetTransparent(bool transparent);
    void SetNotifyTarget(plat::HWND target);
    void SetNotFocusable(bool notFocusable);
    void SetLinkColor(plat::COLORREF colour);
    // The size the text needs laid out within width × height.
    plat::SIZE CalcSize(int width, int height);

    const kit::LinkText& GetLinkText() const { return m_text; }
    int GetFocusedLink() const { return m_focusedLink; }

protected:
    // The default posts UM_LINK_ACTIVATED with the target, cut to kMaxTarget characters.
    virtual void OnLinkActivated(const std::wstring& target, bool marked);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void OnFinalMessage() override;

private:
    friend CLinkStatic* MakeLinkStatic(plat::HWND staticWindow);

    plat::LRESULT OnControlMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnInput(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    void OnCreate(const plat::CREATESTRUCT& create);
    void ParseMarkup(const std::wstring& markup);
    void UpdateLayout();
    bool Layout(std::vector<kit::LinkItem>& items, int width, int height, bool align);
    plat::RECT TextArea() const;
    int LineHeight();
    kit::MeasureText Measurer(plat::HDC dc) const;
    void Repaint();
    void Paint(plat::HDC dc);
    void PaintItems(plat::HDC dc, plat::COLORREF text);
    void PaintFocus(plat::HDC dc);
    void PaintFrame(plat::HDC dc);
    void OnKeyDown(plat::UINT key);
    void OnSetFocus(plat::HWND previous);
    void MoveFocus(bool backwards);
    void ActivateFocused();
    void OnLeftDown(plat::POINT point);
    void OnLeftUp(plat::POINT point);
    void OnMouseMove(plat::POINT point);
    void PassToParent(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    // The item under the point, −1 for none.
    int ItemAt(plat::POINT point) const;
    int LinkOfItem(std::size_t item) const;
    plat::HWND NotifyTarget() const;
    bool HasLinks() const { return !m_links.empty(); }

    kit::LinkText m_text;
    std::wstring m_markup;
    std::vector<std::size_t> m_links;
    int m_focusedLink = 0;
    plat::HFONT m_font = nullptr;
    plat::HWND m_notify = nullptr;
    plat::RECT m_closeRect{};
    int m_closeSize = 0;
    bool m_closePressed = false;
    bool m_closeHot = false;
    int m_marginX = 0;
    int m_marginY = 0;
    bool m_border = false;
    plat::COLORREF m_linkColour = 0xFF0000;
    int m_horizontal = kit::kAlignLeft;
    int m_vertical = kit::kAlignTop;
    bool m_overflowed = false;
    bool m_transparent = false;
    bool m_tabStop = false;
    bool m_notFocusable = false;
    bool m_showCues = false;
    bool m_selfDeleting = false;
    bool m_updating = false;
};

// Turns an existing static control into a link control in place, keeping its font and text: its alignment
// styles become the control's, and its links are not focusable. The object lives as long as the window; null when
// the window cannot be taken over.
CLinkStatic* MakeLinkStatic(plat::HWND staticWindow);
