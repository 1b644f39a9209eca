#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/toolkit/wrappers/CPropertySheetWindow.h"

namespace plat {

// A property sheet class T: its header (m_psh) and its pages, run modally or made modeless; once the sheet's window
// exists (before its first page), the window is subclassed so that T's map sees its messages. The sheet releases
// the pages it was given; pages added but never shown in a sheet are released with this object.
template <class T, class TBase = CPropertySheetWindow>
class CPropertySheetImpl : public CWindowImplBaseT<TBase> {
public:
    explicit CPropertySheetImpl(const wchar_t* title = nullptr, UINT startPage = 0, HWND parent = nullptr) {
        m_psh.dwFlags = PSH_USECALLBACK;
        m_psh.pfnCallback = &CPropertySheetImpl::SheetCallback;
        m_psh.nStartPage = startPage;
        m_psh.hwndParent = parent;
        SetTitle(title ? title : L"");
    }
    ~CPropertySheetImpl() override {
        for (const HPROPSHEETPAGE page : m_pages) {
            DestroyPropertySheetPage(page);
        }
    }

    // Before the window exists, the caption the sheet gets; after, the sheet's caption.
    void SetTitle(std::wstring title) {
        m_title = std::move(title);
        m_psh.pszCaption = m_title.c_str();
        if (this->m_hWnd) {
            TBase::SetTitle(m_title.c_str());
        }
    }
    bool AddPage(HPROPSHEETPAGE page) {
        if (!page) {
            return false;
        }
        m_pages.push_back(page);
        return true;
    }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Before the window exists, the page shown first; after, a move to that page.
    bool SetActivePage(int index) {
        if (this->m_hWnd) {
            return TBase::SetActivePage(index);
        }
        m_psh.nStartPage = static_cast<UINT>(index);
        return true;
    }

    // 1 when OK or Finish ended the sheet (or an Apply went through), 0 when cancelled, -1 when it was not made.
    INT_PTR DoModal(HWND parent = GetActiveWindow()) {
        m_psh.dwFlags &= ~PSH_MODELESS;
        if (!m_psh.hwndParent) {
            m_psh.hwndParent = parent;
        }
        return Run();
    }
    HWND Create(HWND parent = nullptr) {
        m_psh.dwFlags |= PSH_MODELESS;
        m_psh.hwndParent = parent;
        return reinterpret_cast<HWND>(Run());
    }

    bool ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override { return false; }

    PROPSHEETHEADER m_psh;

private:
    INT_PTR Run() {
        if (this->m_hWnd || m_pages.empty()) {
            return m_psh.dwFlags & PSH_MODELESS ? 0 : -1;
        }
        std::vector<HPROPSHEETPAGE> pages;
        pages.swap(m_pages);  // the sheet owns them from here
        m_psh.nPages = static_cast<UINT>(pages.size());
        m_psh.phpage = pages.data();
        detail::SetCreatingObject(this, detail::Creating::Dialog);
        const INT_PTR result = PropertySheet(&m_psh);
        detail::ForgetCreatingObject(this);  // unclaimed when the sheet could not be made
        m_psh.phpage = nullptr;
        m_psh.nPages = 0;
        return result;
    }

    static int SheetCallback(HWND hwnd, UINT message, LPARAM) {
        if (message == PSCB_INITIALIZED) {
            if (auto* self = static_cast<CPropertySheetImpl*>(detail::TakeCreatingObject(detail::Creating::Dialog))) {
                self->SubclassWindow(hwnd);
            }
        }
        return 0;
    }

    std::wstring m_title;
    std::vector<HPROPSHEETPAGE> m_pages;
};

}  // namespace plat
