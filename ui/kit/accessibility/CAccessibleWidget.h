#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Accessibility.h"

class CClient;

// The part of a control that describes it to screen readers: it answers WM_GETOBJECT for its client area with a
// proxy made once and kept, and finds its texts in its section of the language.
class CAccessibleWidget {
public:
    explicit CAccessibleWidget(std::string section) : m_section(std::move(section)) {}
    CAccessibleWidget(const CAccessibleWidget&) = delete;
    CAccessibleWidget& operator=(const CAccessibleWidget&) = delete;
    virtual ~CAccessibleWidget() { ReleaseAccessible(); }

    // Makes the proxy answer for OBJID_CLIENT; other object ids leave `handled` false for the default handling.
    plat::LRESULT OnGetObject(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    // Drops the kept proxy (on WM_DESTROY); a screen reader's references keep it alive, disconnected.
    void ReleaseAccessible();
    // The key's text in the widget's section, or `fallback` when the language has none.
    std::wstring GetLocalizedText(std::string_view key, const std::wstring& fallback);

protected:
    // A new proxy with one reference, which the widget keeps.
    virtual plat::IAccessible* CreateAccessible() = 0;
    // The client whose language names the widget's parts; null for none.
    virtual CClient* GetClient() = 0;

private:
    std::string m_section;
    plat::IAccessible* m_proxy = nullptr;
};
