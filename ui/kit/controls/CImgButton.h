#pragma once

#include <string>

#include "platform/gdi/CBitmapImage.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/text/Font.h"
#include "ui/kit/controls/KitWindow.h"

namespace NGui::NImgButton {

// Asks an image button its kind.
constexpr plat::UINT kQueryKind = 0x500;

// An owner-drawn button with an image and a text that works as a push button, a check box or a radio button
// (which checks itself and unchecks the radio buttons of its dialog group). Hot while the mouse is over it, from
// the first move. The parent reflects WM_DRAWITEM to OnDrawItem. Used on the UI thread.
class CImgButton : public kit::KitWindow {
public:
    enum Kind { kPushButton = 0, kRadioButton = 2, kCheckBox = 4 };

    CImgButton() = default;
    ~CImgButton() override;

    // A child button (WS_TABSTOP and BS_OWNERDRAW added to `style`) of the kind with the text.
    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id, int kind, const std::wstring& text,
                      plat::DWORD style = 0);
    // Takes the image: drawn with its alpha (a 32-bit bitmap without a colour key) or without `transparent`.
    void SetImage(plat::HBITMAP image, plat::COLORREF transparent = plat::CLR_NONE);
    // Horizontal: 0 right, 1 centred, 2 left; vertical: 0 top, 1 centred, 2 bottom.
    void SetImagePlacement(int horizontal, int vertical);
    // The text 0 left of the image, 1 at its right end, 2 below it, 3 above it.
    void SetTextPosition(int position);
    void SetText(const std::wstring& text);
    void OnDrawItem(const plat::DRAWITEMSTRUCT& item);

    int GetKind() const { return m_kind; }
    bool IsChecked() const { return m_checked; }
    bool IsHot() const { return m_hot; }

    virtual plat::COLORREF GetHighlightColor();
    virtual plat::COLORREF GetPressedFillColor();
    virtual plat::COLORREF GetBorderColor();
    virtual plat::COLORREF GetTextColor();
    virtual plat::COLORREF GetBackgroundColor();
    virtual plat::COLORREF GetTransparentColor();

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // Hooks of WM_DESTROY and WM_GETOBJECT, unhandled here.
    virtual plat::LRESULT OnDestroyHook(bool& handled);
    virtual plat::LRESULT OnGetObjectHook(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual void Draw(plat::HDC dc, const plat::RECT& client, plat::UINT state);

private:
    void Initialise();
    void UpdateColours();
    void Click();
    void Repaint();
    plat::RECT ImageRect(const plat::RECT& client) const;
    plat::RECT TextRect(const plat::RECT& client, const plat::RECT& image) const;

    int m_kind = kPushButton;
    bool m_checked = false;
    bool m_hot = false;
    int m_horizontal = 1;
    int m_vertical = 1;
    int m_textPosition = 2;
    CBitmapImage m_image;
    plat::HFONT m_font = nullptr;
    int m_textHeight = 0;
    plat::UINT m_textFlags = 0x8000;
    std::wstring m_text;
    plat::COLORREF m_background = 0;
    plat::COLORREF m_hotColour = 0;
};

}  // namespace NGui::NImgButton
