#pragma once

#include <memory>

#include "ui/kit/accessibility/CAccProxyObjectBase.h"

class CMessageButton;

// The push-to-talk button as a screen reader sees it: the whole button (child 0), the talk part (1) and the lock
// strip (2). Holds its button weakly; once the button is gone every call answers CO_E_OBJNOTCONNECTED.
class CAccMessageButton : public CAccProxyObjectBase {
public:
    enum Child { kWhole = 0, kTalk = 1, kLock = 2 };

    // With one reference, the caller's.
    static CAccMessageButton* Create(std::weak_ptr<CMessageButton> button);

    plat::HRESULT get_accChildCount(plat::LONG* count) override;
    plat::HRESULT get_accName(plat::VARIANT child, std::wstring* name) override;
    plat::HRESULT get_accRole(plat::VARIANT child, plat::VARIANT* role) override;
    plat::HRESULT get_accState(plat::VARIANT child, plat::VARIANT* state) override;
    plat::HRESULT get_accDefaultAction(plat::VARIANT child, std::wstring* action) override;
    plat::HRESULT accDoDefaultAction(plat::VARIANT child) override;
    plat::HRESULT accHitTest(plat::LONG x, plat::LONG y, plat::VARIANT* child) override;
    plat::HRESULT accLocation(plat::LONG* left, plat::LONG* top, plat::LONG* width, plat::LONG* height,
                              plat::VARIANT child) override;
    plat::HRESULT accNavigate(plat::LONG direction, plat::VARIANT start, plat::VARIANT* end) override;
    plat::HRESULT accSelect(plat::LONG flags, plat::VARIANT child) override;
    plat::HRESULT get_accFocus(plat::VARIANT* focus) override;
    plat::HRESULT get_accSelection(plat::VARIANT* selection) override;
    plat::HWND GetParentWindow() override;
    plat::HWND GetControlWindow() override;

private:
    explicit CAccMessageButton(std::weak_ptr<CMessageButton> button) : m_button(std::move(button)) {}
    std::shared_ptr<CMessageButton> Button();

    std::weak_ptr<CMessageButton> m_button;
};
