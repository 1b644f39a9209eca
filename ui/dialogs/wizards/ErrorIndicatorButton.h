#pragma once

#include <string>

#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/icons/Icon.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/tooltips/CToolTipManager.h"

namespace WIZARDS {

// A button showing the system's error icon at 24 × 24 and nothing else, sized to the icon, with a tooltip that
// tells what is wrong. Takes over an existing button, which it makes owner-drawn; the parent reflects WM_DRAWITEM
// to OnDrawItem. Used on the UI thread.
class ErrorIndicatorButton : public kit::KitWindow {
public:
    static constexpr int kIconSize = 24;

    explicit ErrorIndicatorButton(CLogger* logger = nullptr);
    ~ErrorIndicatorButton() override;

    bool Attach(plat::HWND button);
    void SetTip(const std::wstring& text);
    void OnDrawItem(const plat::DRAWITEMSTRUCT& item);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::HICON m_icon = nullptr;
    CToolTipManager m_tip;
};

}  // namespace WIZARDS
