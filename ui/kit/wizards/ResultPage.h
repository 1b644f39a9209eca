#pragma once

#include <string>
#include <utility>

#include "foundation/TextEdit.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/wizards/CPropPage.h"

namespace WIZARDS {

// The last pages of a wizard with built-in texts, of the class T over the template N: the failure page shows what
// went wrong in its link control 1028 and leads Back to the first page; the success page offers Finish only.
template <plat::WORD N, class T>
class ResultPage : public CPropPage<N, T> {
public:
    static constexpr int kMessage = 1028;

    ResultPage(bool failure, std::wstring title, std::wstring headerTitle)
        : CPropPage<N, T>(std::move(title), std::move(headerTitle)), m_failure(failure) {}

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override {
        if (message == plat::WM_INITDIALOG) {
            m_text = MakeLinkStatic(this->GetDlgItem(kMessage));
        }
        return CPropPage<N, T>::ProcessWindowMessage(hwnd, message, wParam, lParam, result, mapId);
    }

    // The failure's words, shown as plain text when the page becomes current.
    void SetMessage(std::wstring message) { m_message = std::move(message); }
    const std::wstring& GetMessage() const { return m_message; }
    bool IsFailure() const { return m_failure; }

    // The message may hold what a server sent and what the user typed: its "%" are doubled, so that none of it makes
    // a link.
    bool OnSetActive() {
        if (m_failure && m_text) {
            m_text->SetText(ReplaceAll(m_message, L"%", L"%%"));
        }
        CPropSheetBase* frame = this->GetFrame();
        frame->SetCancelEnabled(m_failure);
        frame->SetButtons(m_failure ? plat::PSWIZB_BACK | plat::PSWIZB_DISABLEDFINISH | plat::PSWIZB_CANCEL
                                    : plat::PSWIZB_FINISH);
        return true;
    }
    int OnWizardBack() {
        this->GetFrame()->SetCurrentPage(0);
        return -1;
    }

private:
    const bool m_failure;
    std::wstring m_message;
    CLinkStatic* m_text = nullptr;
};

}  // namespace WIZARDS
