#pragma once

#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/Font.h"
#include "ui/kit/controls/KitWindow.h"

namespace NGui {

// A painted caption bar: its text in the caption colours over the caption's background, in its own font.
class CCaption : public kit::KitWindow {
public:
    static constexpr const wchar_t* kClassName = L"NGui::CCaption";
    // Right-aligned, at the bottom, on one line.
    static constexpr plat::UINT kDefaultFlags = 0x2A;

    ~CCaption() override;

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect);
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }
    // 0 left, 1 centre, 2 right.
    void SetHorizontalAlignment(int align);
    // 0 top, 1 centre, 2 bottom.
    void SetVerticalAlignment(int align);
    // Replaces the caption's font by one made from `font`.
    void SetFont(const plat::LOGFONT& font);
    plat::UINT GetFlags() const { return m_flags; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Paint(plat::HDC dc);
    void ReplaceFont(plat::HFONT font);

    std::wstring m_text;
    plat::HFONT m_font = nullptr;
    plat::UINT m_flags = kDefaultFlags;
};

}  // namespace NGui
