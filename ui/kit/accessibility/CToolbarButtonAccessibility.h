/*
 * Exposes one toolbar button to screen readers through the accessibility interface, as an object
 * they can keep by reference count. The object and the button have separate lifetimes: the button
 * is watched through a weak pointer, so a client that still holds the object does not keep the
 * button alive.
 */
#pragma once

#include <memory>

#include "ui/kit/accessibility/AccessibleToolbar.h"
#include "ui/kit/accessibility/CAccProxyObjectBase.h"

// The proxy of one page-toolbar button: a push button whose default action presses it.
class CToolbarButtonAccessibility : public CAccProxyObjectBase {
public:
    // With one reference, the caller's.
    static CToolbarButtonAccessibility* Create(std::weak_ptr<AccessibleButton> button);

    plat::HRESULT get_accChildCount(plat::LONG* count) override;
    plat::HRESULT get_accName(plat::VARIANT child, std::wstring* name) override;
    plat::HRESULT get_accRole(plat::VARIANT child, plat::VARIANT* role) override;
    plat::HRESULT get_accState(plat::VARIANT child, plat::VARIANT* state) override;
    plat::HRESULT get_accSelection(plat::VARIANT* selection) override;
    plat::HRESULT get_accDefaultAction(plat::VARIANT child, std::wstring* action) override;
    plat::HRESULT accSelect(plat::LONG flags, plat::VARIANT child) override;
    plat::HRESULT accLocation(plat::LONG* left, plat::LONG* top, plat::LONG* width, plat::LONG* height,
                              plat::VARIANT child) override;
    plat::HRESULT accNavigate(plat::LONG direction, plat::VARIANT start, plat::VARIANT* end) override;
    plat::HRESULT accHitTest(plat::LONG x, plat::LONG y, plat::VARIANT* child) override;
    plat::HRESULT accDoDefaultAction(plat::VARIANT child) override;
    plat::HWND GetParentWindow() override;
    plat::HWND GetControlWindow() override;

private:
    // Private, so that outside code gets its instance from Create, with the one reference it then
    // has to release.
    explicit CToolbarButtonAccessibility(std::weak_ptr<AccessibleButton> button) : m_button(std::move(button)) {}
    std::shared_ptr<AccessibleButton> Button();

    // Can expire while a client still holds the proxy, so a pointer locked from it must be checked
    // for null before use.
    std::weak_ptr<AccessibleButton> m_button;
};
