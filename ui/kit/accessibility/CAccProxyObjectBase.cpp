/*
 * Gives accessibility proxies their reference counting and default answers, so that a derived
 * class overrides only what its control can tell. An object deletes itself at its last Release, so
 * it must be created with new, and each reference given out by QueryInterface or Self needs a
 * Release from the receiver. The windows behind the proxy are asked for at each call, and a null
 * one is reported as CO_E_OBJNOTCONNECTED.
 */
#include "ui/kit/accessibility/CAccProxyObjectBase.h"

#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"

using namespace plat;

HRESULT CAccProxyObjectBase::QueryInterface(IID iid, void** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (iid != IID::IAccessible && iid != IID::IDispatch && iid != IID::IUnknown) {
        return E_NOINTERFACE;
    }
    // One pointer serves all three interfaces, since IAccessible derives from IDispatch and that
    // from IUnknown; the reference counted here belongs to the caller.
    AddRef();
    *out = static_cast<IAccessible*>(this);
    return S_OK;
}

ULONG CAccProxyObjectBase::AddRef() {
    return ++m_references;
}

ULONG CAccProxyObjectBase::Release() {
    // The count is kept in a local because the member is gone after delete this.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

IDispatch* CAccProxyObjectBase::Self() {
    AddRef();
    return this;
}

HRESULT CAccProxyObjectBase::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::GetTypeInfo(UINT, DWORD, void**) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::GetIDsOfNames(const std::wstring*, UINT, LONG*) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::Invoke(LONG, WORD, VARIANT*) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::get_accParent(IDispatch** parent) {
    if (!parent) {
        return E_INVALIDARG;
    }
    *parent = nullptr;
    const HWND window = GetParentWindow();
    if (!window) {
        return CO_E_OBJNOTCONNECTED;
    }
    void* found = nullptr;
    // The object found already carries a reference, which passes to the caller, so no AddRef
    // follows. On failure the parent stays null.
    if (AccessibleObjectFromWindow(window, OBJID_CLIENT, IID::IAccessible, &found) != S_OK || !found) {
        return S_FALSE;
    }
    *parent = static_cast<IAccessible*>(found);
    return S_OK;
}

HRESULT CAccProxyObjectBase::get_accChild(VARIANT child, IDispatch** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // Only the control itself has an object here; for a child, S_FALSE with a null pointer tells
    // the client to ask this proxy with the child's id.
    if (IsSelf(child)) {
        *out = Self();
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CAccProxyObjectBase::get_accValue(VARIANT, std::wstring* value) {
    if (!value) {
        return E_INVALIDARG;
    }
    value->clear();
    return S_OK;
}

HRESULT CAccProxyObjectBase::get_accDescription(VARIANT, std::wstring*) {
    return S_FALSE;
}

HRESULT CAccProxyObjectBase::get_accState(VARIANT child, VARIANT* state) {
    if (!state) {
        return E_INVALIDARG;
    }
    *state = VariantI4(IsSelf(child) ? STATE_SYSTEM_MULTISELECTABLE : STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    return S_OK;
}

HRESULT CAccProxyObjectBase::get_accHelp(VARIANT, std::wstring*) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::get_accHelpTopic(std::wstring*, VARIANT, LONG*) {
    return E_NOTIMPL;
}

HRESULT CAccProxyObjectBase::get_accKeyboardShortcut(VARIANT, std::wstring*) {
    return S_FALSE;
}

HRESULT CAccProxyObjectBase::get_accFocus(VARIANT* focus) {
    if (!focus) {
        return E_INVALIDARG;
    }
    *focus = VARIANT{};
    const HWND window = GetControlWindow();
    if (!window) {
        return CO_E_OBJNOTCONNECTED;
    }
    // GetFocus knows only the calling thread's focus, so the comparison works on the thread that
    // owns the control.
    if (GetFocus() != window) {
        return S_FALSE;
    }
    focus->vt = VT_DISPATCH;
    // Names the control as a whole, not a row in it; Self adds the reference that the client
    // releases.
    focus->pdispVal = Self();
    return S_OK;
}

HRESULT CAccProxyObjectBase::get_accDefaultAction(VARIANT, std::wstring* action) {
    if (!action) {
        return E_INVALIDARG;
    }
    *action = L"None";
    return S_OK;
}

// S_FALSE says that nothing was done, in keeping with the "None" that get_accDefaultAction gives.
HRESULT CAccProxyObjectBase::accDoDefaultAction(VARIANT) {
    return S_FALSE;
}

HRESULT CAccProxyObjectBase::put_accName(VARIANT, const std::wstring&) {
    return S_FALSE;
}

HRESULT CAccProxyObjectBase::put_accValue(VARIANT, const std::wstring&) {
    return E_NOTIMPL;
}
