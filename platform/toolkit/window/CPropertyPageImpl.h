#pragma once

#include <string>

#include "platform/toolkit/window/CDialogImpl.h"
#include "platform/toolkit/wrappers/CPropertyPageWindow.h"

namespace plat {

// A property page class T from a template: the resource T::IDD, or one in memory given to SetTemplate. Create makes
// the sheet's copy of its description; the page's window, made by the sheet when the page is first shown, is bound
// to this object. T hides the handlers it needs (OnSetActive, OnKillActive, OnApply, OnReset, OnQueryCancel,
// OnWizardBack, OnWizardNext, OnWizardFinish, OnQueryInitialFocus) and chains its map to this one.
template <class T, class TBase = CPropertyPageWindow>
class CPropertyPageImpl : public CDialogImpl<T, TBase> {
public:
    CPropertyPageImpl() {
        m_psp.pfnDlgProc = &CPropertyPageImpl::PageProc;
        m_psp.lParam = reinterpret_cast<LPARAM>(this);
        m_psp.templateId = T::IDD;
    }

    // The page for a sheet's list; null when its template is missing.
    HPROPSHEETPAGE Create() { return CreatePropertySheetPage(&m_psp); }

    void SetTemplate(const DialogTemplate& dialog) {
        m_template = dialog;
        m_psp.pResource = &m_template;
        m_psp.dwFlags |= PSP_DLGINDIRECT;
    }
    void SetTitle(std::wstring title) {
        m_title = std::move(title);
        m_psp.pszTitle = m_title.c_str();
        m_psp.dwFlags |= PSP_USETITLE;
    }
    void SetHeaderTitle(std::wstring title) {
        m_headerTitle = std::move(title);
        m_psp.pszHeaderTitle = m_headerTitle.c_str();
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
    }
    void SetHeaderSubTitle(std::wstring subTitle) {
        m_headerSubTitle = std::move(subTitle);
        m_psp.pszHeaderSubTitle = m_headerSubTitle.c_str();
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
    }

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<CPropertyPageImpl>;
        static const Map map = {
            Map::OnNotifyRange(0, 0, &CPropertyPageImpl::OnSheetNotify),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    // The handlers a page hides; these defaults let every move and end happen.
    bool OnSetActive() { return true; }
    bool OnKillActive() { return true; }
    int OnApply() { return static_cast<int>(PSNRET_NOERROR); }
    void OnReset() {}
    bool OnQueryCancel() { return true; }
    int OnWizardBack() { return 0; }  // -1 stays on the page
    int OnWizardNext() { return 0; }  // -1 stays on the page
    bool OnWizardFinish() { return true; }
    HWND OnQueryInitialFocus(HWND /*defaultFocus*/) { return nullptr; }

    PROPSHEETPAGE m_psp;

private:
    // Only the sheet's own notifications; the page's controls have ids of their own.
    LRESULT OnSheetNotify(int, NMHDR* header, bool& handled) {
        T& page = static_cast<T&>(*this);
        const auto& notification = *reinterpret_cast<const PSHNOTIFY*>(header);
        switch (header->code) {
            case PSN_SETACTIVE:
                return page.OnSetActive() ? 0 : -1;
            case PSN_KILLACTIVE:
                return page.OnKillActive() ? 0 : 1;
            case PSN_APPLY:
                return page.OnApply();
            case PSN_RESET:
                page.OnReset();
                return 0;
            case PSN_QUERYCANCEL:
                return page.OnQueryCancel() ? 0 : 1;
            case PSN_WIZBACK:
                return page.OnWizardBack();
            case PSN_WIZNEXT:
                return page.OnWizardNext();
            case PSN_WIZFINISH:
                return page.OnWizardFinish() ? 0 : 1;
            case PSN_QUERYINITIALFOCUS:
                return reinterpret_cast<LRESULT>(page.OnQueryInitialFocus(reinterpret_cast<HWND>(notification.lParam)));
            default:
                handled = false;
                return 0;
        }
    }

    // The page's window comes to this object through its description, which its WM_INITDIALOG carries.
    static INT_PTR PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CPropertyPageImpl*>(detail::WindowObjectOf(hwnd));
        if (!self && message == WM_INITDIALOG && lParam) {
            self = reinterpret_cast<CPropertyPageImpl*>(reinterpret_cast<const PROPSHEETPAGE*>(lParam)->lParam);
            self->Bind(hwnd);
        }
        return self ? self->Answer(hwnd, message, wParam, lParam) : 0;
    }

    DialogTemplate m_template;
    std::wstring m_title;
    std::wstring m_headerTitle;
    std::wstring m_headerSubTitle;
};

}  // namespace plat
