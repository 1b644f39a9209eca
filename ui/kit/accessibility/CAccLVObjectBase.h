#pragma once

#include <string>

#include "ui/kit/accessibility/CAccProxyObjectBase.h"

// A list view's proxy: the list and its rows as children, read from the list-view window and from what the
// derived class knows of the list's texts.
class CAccLVObjectBase : public CAccProxyObjectBase {
public:
    plat::HRESULT get_accChildCount(plat::LONG* count) override;
    plat::HRESULT get_accName(plat::VARIANT child, std::wstring* name) override;
    plat::HRESULT get_accRole(plat::VARIANT child, plat::VARIANT* role) override;
    plat::HRESULT get_accSelection(plat::VARIANT* selection) override;
    plat::HRESULT accSelect(plat::LONG flags, plat::VARIANT child) override;
    plat::HRESULT accLocation(plat::LONG* left, plat::LONG* top, plat::LONG* width, plat::LONG* height,
                              plat::VARIANT child) override;
    plat::HRESULT accNavigate(plat::LONG direction, plat::VARIANT start, plat::VARIANT* end) override;
    plat::HRESULT accHitTest(plat::LONG x, plat::LONG y, plat::VARIANT* child) override;

    plat::HWND GetControlWindow() override { return GetListView(); }
    // The list-view window; null once it is gone.
    virtual plat::HWND GetListView() = 0;

protected:
    virtual int GetItemCount() = 0;
    virtual std::wstring GetListName() = 0;
    virtual std::wstring GetItemName(int index) = 0;
};
