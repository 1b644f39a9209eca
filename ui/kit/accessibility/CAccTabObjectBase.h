/*
 * Keeps two lifetimes apart: the object lives while somebody holds a reference, and the strip it
 * describes may go earlier. Calls enter through the interface methods and reach the strip through
 * Strip(), until Disconnect() cuts the link. The class implements the interface directly and not
 * through CAccProxyObjectBase, so a change to the common answers there does not reach it.
 */
#pragma once

#include <atomic>

#include "platform/ui/Accessibility.h"
#include "ui/kit/accessibility/CAccTabBase.h"

// The proxy of a two-tab strip: a page-tab list with two page tabs. The strip disconnects it when it goes, after
// which every call that needs the strip answers CO_E_OBJNOTCONNECTED.
class CAccTabObjectBase : public plat::IAccessible {
public:
    // With one reference, the caller's.
    static CAccTabObjectBase* Create(CAccTabBase* strip);
    // Must run before the strip is destroyed, since Strip() calls through the pointer to ask for
    // the window. It drops no reference; the holder still has to call Release().
    void Disconnect() { m_strip = nullptr; }

    plat::HRESULT QueryInterface(plat::IID iid, void** out) override;
    plat::ULONG AddRef() override;
    plat::ULONG Release() override;
    plat::HRESULT GetTypeInfoCount(plat::UINT* count) override;
    plat::HRESULT GetTypeInfo(plat::UINT index, plat::DWORD locale, void** info) override;
    plat::HRESULT GetIDsOfNames(const std::wstring* names, plat::UINT count, plat::LONG* ids) override;
    plat::HRESULT Invoke(plat::LONG member, plat::WORD flags, plat::VARIANT* result) override;

    plat::HRESULT get_accParent(plat::IDispatch** parent) override;
    plat::HRESULT get_accChildCount(plat::LONG* count) override;
    plat::HRESULT get_accChild(plat::VARIANT child, plat::IDispatch** out) override;
    plat::HRESULT get_accName(plat::VARIANT child, std::wstring* name) override;
    plat::HRESULT get_accValue(plat::VARIANT child, std::wstring* value) override;
    plat::HRESULT get_accDescription(plat::VARIANT child, std::wstring* description) override;
    plat::HRESULT get_accRole(plat::VARIANT child, plat::VARIANT* role) override;
    plat::HRESULT get_accState(plat::VARIANT child, plat::VARIANT* state) override;
    plat::HRESULT get_accHelp(plat::VARIANT child, std::wstring* help) override;
    plat::HRESULT get_accHelpTopic(std::wstring* file, plat::VARIANT child, plat::LONG* topic) override;
    plat::HRESULT get_accKeyboardShortcut(plat::VARIANT child, std::wstring* shortcut) override;
    plat::HRESULT get_accFocus(plat::VARIANT* focus) override;
    plat::HRESULT get_accSelection(plat::VARIANT* selection) override;
    plat::HRESULT get_accDefaultAction(plat::VARIANT child, std::wstring* action) override;
    plat::HRESULT accSelect(plat::LONG flags, plat::VARIANT child) override;
    plat::HRESULT accLocation(plat::LONG* left, plat::LONG* top, plat::LONG* width, plat::LONG* height,
                              plat::VARIANT child) override;
    plat::HRESULT accNavigate(plat::LONG direction, plat::VARIANT start, plat::VARIANT* end) override;
    plat::HRESULT accHitTest(plat::LONG x, plat::LONG y, plat::VARIANT* child) override;
    plat::HRESULT accDoDefaultAction(plat::VARIANT child) override;
    plat::HRESULT put_accName(plat::VARIANT child, const std::wstring& name) override;
    plat::HRESULT put_accValue(plat::VARIANT child, const std::wstring& value) override;

private:
    // Private, so that objects come from Create() and live on the heap, as the delete in Release()
    // requires.
    explicit CAccTabObjectBase(CAccTabBase* strip) : m_strip(strip) {}
    // Private too: the last Release() is what ends the object.
    virtual ~CAccTabObjectBase() = default;
    // The strip while its window lives.
    CAccTabBase* Strip() const;
    // The tab's text of child `child` (self: the selected tab's).
    std::wstring TextOf(CAccTabBase& strip, const plat::VARIANT& child) const;
    // Takes a reference, so the caller must have checked the result of Strip() first.
    bool StripHasFocus(CAccTabBase& strip) const;

    // Not owned, and null after Disconnect(). Methods go through Strip() and do not use it
    // directly.
    CAccTabBase* m_strip;
    // Starts at one for the caller of Create(), who therefore needs no AddRef().
    std::atomic<plat::ULONG> m_references{1};
};
