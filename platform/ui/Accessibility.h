#pragma once

#include <string>

#include "platform/ui/Messages.h"

// What screen readers ask of a window's parts, in the shape of the accessibility interfaces the windows answer
// with: objects counted by reference, answering by result codes, naming children by number. Nothing here bridges
// them to the desktop's accessibility bus; the windows hand them out on WM_GETOBJECT and tests read them back.
namespace plat {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT CO_E_OBJNOTCONNECTED = static_cast<HRESULT>(0x800401FD);

constexpr UINT WM_GETOBJECT = 0x003D;
constexpr LONG OBJID_WINDOW = 0;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG CHILDID_SELF = 0;

enum class IID { IUnknown, IDispatch, IAccessible, IEnumVARIANT };

struct IUnknown;
struct IDispatch;

using VARTYPE = WORD;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_UNKNOWN = 13;

// A value of one of the types above; an object it holds counts one reference, which VariantClear releases.
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;
    IDispatch* pdispVal = nullptr;
    IUnknown* punkVal = nullptr;
};

VARIANT VariantI4(LONG value);
void VariantClear(VARIANT* value);

struct IUnknown {
    virtual HRESULT QueryInterface(IID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, DWORD locale, void** info) = 0;
    virtual HRESULT GetIDsOfNames(const std::wstring* names, UINT count, LONG* ids) = 0;
    virtual HRESULT Invoke(LONG member, WORD flags, VARIANT* result) = 0;

protected:
    ~IDispatch() = default;
};

constexpr LONG ROLE_SYSTEM_GROUPING = 20;
constexpr LONG ROLE_SYSTEM_TOOLBAR = 22;
constexpr LONG ROLE_SYSTEM_LIST = 33;
constexpr LONG ROLE_SYSTEM_LISTITEM = 34;
constexpr LONG ROLE_SYSTEM_PAGETAB = 37;
constexpr LONG ROLE_SYSTEM_PUSHBUTTON = 43;
constexpr LONG ROLE_SYSTEM_PAGETABLIST = 60;

constexpr LONG STATE_SYSTEM_SELECTED = 0x2;
constexpr LONG STATE_SYSTEM_FOCUSED = 0x4;
constexpr LONG STATE_SYSTEM_PRESSED = 0x8;
constexpr LONG STATE_SYSTEM_DEFAULT = 0x100;
constexpr LONG STATE_SYSTEM_FOCUSABLE = 0x100000;
constexpr LONG STATE_SYSTEM_SELECTABLE = 0x200000;
constexpr LONG STATE_SYSTEM_MULTISELECTABLE = 0x1000000;

constexpr LONG NAVDIR_UP = 1;
constexpr LONG NAVDIR_DOWN = 2;
constexpr LONG NAVDIR_LEFT = 3;
constexpr LONG NAVDIR_RIGHT = 4;
constexpr LONG NAVDIR_NEXT = 5;
constexpr LONG NAVDIR_PREVIOUS = 6;
constexpr LONG NAVDIR_FIRSTCHILD = 7;
constexpr LONG NAVDIR_LASTCHILD = 8;

constexpr LONG SELFLAG_TAKEFOCUS = 0x1;
constexpr LONG SELFLAG_TAKESELECTION = 0x2;
constexpr LONG SELFLAG_EXTENDSELECTION = 0x4;
constexpr LONG SELFLAG_ADDSELECTION = 0x8;
constexpr LONG SELFLAG_REMOVESELECTION = 0x10;

// Texts are wide strings in place of BSTRs.
struct IAccessible : IDispatch {
    virtual HRESULT get_accParent(IDispatch** parent) = 0;
    virtual HRESULT get_accChildCount(LONG* count) = 0;
    virtual HRESULT get_accChild(VARIANT child, IDispatch** out) = 0;
    virtual HRESULT get_accName(VARIANT child, std::wstring* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, std::wstring* value) = 0;
    virtual HRESULT get_accDescription(VARIANT child, std::wstring* description) = 0;
    virtual HRESULT get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT get_accHelp(VARIANT child, std::wstring* help) = 0;
    virtual HRESULT get_accHelpTopic(std::wstring* file, VARIANT child, LONG* topic) = 0;
    virtual HRESULT get_accKeyboardShortcut(VARIANT child, std::wstring* shortcut) = 0;
    virtual HRESULT get_accFocus(VARIANT* focus) = 0;
    virtual HRESULT get_accSelection(VARIANT* selection) = 0;
    virtual HRESULT get_accDefaultAction(VARIANT child, std::wstring* action) = 0;
    virtual HRESULT accSelect(LONG flags, VARIANT child) = 0;
    virtual HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) = 0;
    virtual HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* end) = 0;
    virtual HRESULT accHitTest(LONG x, LONG y, VARIANT* child) = 0;
    virtual HRESULT accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT put_accName(VARIANT child, const std::wstring& name) = 0;
    virtual HRESULT put_accValue(VARIANT child, const std::wstring& value) = 0;

protected:
    ~IAccessible() = default;
};

struct IEnumVARIANT : IUnknown {
    virtual HRESULT Next(ULONG count, VARIANT* values, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** out) = 0;

protected:
    ~IEnumVARIANT() = default;
};

// The answer to WM_GETOBJECT for `object`: a number under which a reference to it is kept until
// ObjectFromLresult reads it back (once); 0 when the object does not have the interface. Only the latest
// answers are kept, so that answers nobody reads do not pile up.
LRESULT LresultFromObject(IID iid, WPARAM wParam, IUnknown* object);
// The object kept under `result`, asked for `iid` (a new reference); E_INVALIDARG for a number that names none
// or was read already.
HRESULT ObjectFromLresult(LRESULT result, IID iid, WPARAM wParam, void** out);
// Sends WM_GETOBJECT to the window and reads its answer back; E_FAIL when the window gives none.
HRESULT AccessibleObjectFromWindow(HWND hwnd, LONG objectId, IID iid, void** out);

}  // namespace plat
