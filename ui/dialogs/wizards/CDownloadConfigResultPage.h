#pragma once

#include <string>

#include "ui/kit/wizards/CPropPage.h"

class CLinkStatic;

namespace WIZARDS {

// The configuration wizard's last pages: the failure page shows what went wrong and leads Back to the first page;
// the success page offers Finish.
class CDownloadConfigResultPage : public CPropPage<463, CDownloadConfigResultPage> {
public:
    static constexpr int kMessage = 1028;

    explicit CDownloadConfigResultPage(bool failure);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    // The failure's words, shown as plain text when the page becomes current.
    void SetMessage(std::wstring message) { m_message = std::move(message); }
    const std::wstring& GetMessage() const { return m_message; }
    bool IsFailure() const { return m_failure; }

    bool OnSetActive();
    int OnWizardBack();

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);

    const bool m_failure;
    std::wstring m_message;
    CLinkStatic* m_text = nullptr;
};

}  // namespace WIZARDS
