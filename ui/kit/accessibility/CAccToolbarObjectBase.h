#pragma once

#include <memory>

#include "ui/kit/accessibility/AccessibleToolbar.h"
#include "ui/kit/accessibility/CAccProxyObjectBase.h"

// The page toolbar's proxy: a vertical toolbar whose children are its buttons.
class CAccToolbarObjectBase : public CAccProxyObjectBase {
public:
    // With one reference, the caller's.
    static CAccToolbarObjectBase* Create(std::weak_ptr<AccessibleToolbar> toolbar);

    plat::HRESULT get_accChildCount(plat::LONG* count) override;
    plat::HRESULT get_accName(plat::VARIANT child, std::wstring* name) override;
    plat::HRESULT get_accRole(plat::VARIANT child, plat::VARIANT* role) override;
    plat::HRESULT get_accState(plat::VARIANT child, plat::VARIANT* state) override;
    plat::HRESULT get_accFocus(plat::VARIANT* focus) override;
    plat::HRESULT get_accSelection(plat::VARIANT* selection) override;
    plat::HRESULT accSelect(plat::LONG flags, plat::VARIANT child) override;
    plat::HRESULT accLocation(plat::LONG* left, plat::LONG* top, plat::LONG* width, plat::LONG* height,
                              plat::VARIANT child) override;
    plat::HRESULT accNavigate(plat::LONG direction, plat::VARIANT start, plat::VARIANT* end) override;
    plat::HRESULT accHitTest(plat::LONG x, plat::LONG y, plat::VARIANT* child) override;
    plat::HWND GetParentWindow() override;
    plat::HWND GetControlWindow() override;

private:
    explicit CAccToolbarObjectBase(std::weak_ptr<AccessibleToolbar> toolbar) : m_toolbar(std::move(toolbar)) {}
    // The toolbar while its window lives.
    std::shared_ptr<AccessibleToolbar> Toolbar();
    // The button of child id `child`, null for self or out of range.
    plat::HWND Button(AccessibleToolbar& toolbar, const plat::VARIANT& child);

    std::weak_ptr<AccessibleToolbar> m_toolbar;
};
