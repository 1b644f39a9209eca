#pragma once

#include <atomic>

#include "platform/ui/Accessibility.h"

// The common part of the accessibility proxies of the program's own controls: reference counting, the interface
// query, and the answers that are the same for every control. A proxy outlives its control when a screen reader
// holds it; every call that needs the control then answers CO_E_OBJNOTCONNECTED. Called on the UI thread; the
// count is atomic.
class CAccProxyObjectBase : public plat::IAccessible {
public:
    CAccProxyObjectBase(const CAccProxyObjectBase&) = delete;
    CAccProxyObjectBase& operator=(const CAccProxyObjectBase&) = delete;

    plat::HRESULT QueryInterface(plat::IID iid, void** out) override;
    plat::ULONG AddRef() override;
    plat::ULONG Release() override;

    plat::HRESULT GetTypeInfoCount(plat::UINT* count) override;
    plat::HRESULT GetTypeInfo(plat::UINT index, plat::DWORD locale, void** info) override;
    plat::HRESULT GetIDsOfNames(const std::wstring* names, plat::UINT count, plat::LONG* ids) override;
    plat::HRESULT Invoke(plat::LONG member, plat::WORD flags, plat::VARIANT* result) override;

    plat::HRESULT get_accParent(plat::IDispatch** parent) override;
    plat::HRESULT get_accChild(plat::VARIANT child, plat::IDispatch** out) override;
    plat::HRESULT get_accValue(plat::VARIANT child, std::wstring* value) override;
    plat::HRESULT get_accDescription(plat::VARIANT child, std::wstring* description) override;
    plat::HRESULT get_accState(plat::VARIANT child, plat::VARIANT* state) override;
    plat::HRESULT get_accHelp(plat::VARIANT child, std::wstring* help) override;
    plat::HRESULT get_accHelpTopic(std::wstring* file, plat::VARIANT child, plat::LONG* topic) override;
    plat::HRESULT get_accKeyboardShortcut(plat::VARIANT child, std::wstring* shortcut) override;
    plat::HRESULT get_accFocus(plat::VARIANT* focus) override;
    plat::HRESULT get_accDefaultAction(plat::VARIANT child, std::wstring* action) override;
    plat::HRESULT accDoDefaultAction(plat::VARIANT child) override;
    plat::HRESULT put_accName(plat::VARIANT child, const std::wstring& name) override;
    plat::HRESULT put_accValue(plat::VARIANT child, const std::wstring& value) override;

    // The window whose client object is this proxy's parent; null once the control is gone.
    virtual plat::HWND GetParentWindow() = 0;
    // The control's window; null once it is gone.
    virtual plat::HWND GetControlWindow() = 0;

protected:
    CAccProxyObjectBase() = default;
    virtual ~CAccProxyObjectBase() = default;

    static bool IsSelf(const plat::VARIANT& child) { return child.vt == plat::VT_I4 && child.lVal == 0; }
    // Hands this object out with a new reference.
    plat::IDispatch* Self();

private:
    std::atomic<plat::ULONG> m_references{1};
};
