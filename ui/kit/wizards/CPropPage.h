#pragma once

#include <string>

#include "platform/toolkit/window/CPropertyPageImpl.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/wizards/WizardSheet.h"

namespace WIZARDS {

// A wizard page of the class T over the dialog template N (in memory, in the message font), with its page title and
// header title. The frame it is added to sets itself as the page's frame; the page's first initialisation runs the
// frame's set-up. T handles the page events it needs (CPropertyPageImpl's handlers, and its own map for timers,
// painting and its destruction) and chains its map to this one.
template <plat::WORD N, class T>
class CPropPage : public plat::CPropertyPageImpl<T> {
public:
    static constexpr plat::WORD IDD = N;

    CPropPage(std::wstring title, std::wstring headerTitle) {
        if (const CDlgTemplate<N> dialog; dialog.IsValid()) {
            this->SetTemplate(dialog.Get());
        }
        this->SetTitle(std::move(title));
        this->SetHeaderTitle(std::move(headerTitle));
        this->m_psp.dwFlags &= ~plat::PSP_HASHELP;
    }

    void SetFrame(WizardSheet* frame) { m_frame = frame; }
    // The frame's control interface; null until the page was added.
    CPropSheetBase* GetFrame() const { return m_frame; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override {
        if (message == plat::WM_INITDIALOG && m_frame) {
            m_frame->OnPageInitialised();
        }
        return plat::CPropertyPageImpl<T>::ProcessWindowMessage(hwnd, message, wParam, lParam, result, mapId);
    }

private:
    WizardSheet* m_frame = nullptr;
};

}  // namespace WIZARDS
