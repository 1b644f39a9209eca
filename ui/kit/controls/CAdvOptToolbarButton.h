#pragma once

#include <memory>

#include "ui/kit/accessibility/AccessibleToolbar.h"
#include "ui/kit/controls/CImgButton.h"

namespace NAdvOpt {

// A button of the options window's page toolbar: an image button that describes itself to screen readers as a
// push button whose default action presses it. Owned by a shared pointer, which its proxy watches.
class CAdvOptToolbarButton : public NGui::NImgButton::CImgButton,
                             public AccessibleButton,
                             public std::enable_shared_from_this<CAdvOptToolbarButton> {
public:
    explicit CAdvOptToolbarButton(CClient* client) : AccessibleButton("settings"), m_client(client) {}

    void SetHorizontalPlacement(int horizontal);
    void SetVerticalPlacement(int vertical);
    void SetTextPlacement(int position) { SetTextPosition(position); }
    void SetTransparentColor(plat::COLORREF colour) { m_transparent = colour; }
    // Takes the image, drawn without the transparent colour when one is set.
    void SetButtonImage(plat::HBITMAP image) { SetImage(image, m_transparent); }
    plat::COLORREF GetTransparentColor() override { return m_transparent; }

    plat::HWND GetButtonWindow() override { return GetHwnd(); }

protected:
    plat::IAccessible* CreateAccessible() override;
    CClient* GetClient() override { return m_client; }
    plat::LRESULT OnDestroyHook(bool& handled) override;
    plat::LRESULT OnGetObjectHook(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled) override;

private:
    CClient* m_client;
    plat::COLORREF m_transparent = plat::CLR_NONE;
    int m_horizontal = 1;
    int m_vertical = 1;
};

}  // namespace NAdvOpt
