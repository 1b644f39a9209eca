#pragma once

#include <string>

#include "ui/kit/wizards/CMbPropertyPage.h"

class CLinkStatic;

namespace WIZARDS {

// The password wizard's last pages: the success page offers Finish; the error page shows what went wrong and leads
// Back to the first page while the user is still signed in.
class CWizardPasswordChangePage3 : public CMbPropertyPage<274, CWizardPasswordChangePage3> {
public:
    static constexpr int kInfo = 1028;

    CWizardPasswordChangePage3(CClient* client, bool error);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    void SetMessage(std::wstring message) { m_message = std::move(message); }
    const std::wstring& GetMessage() const { return m_message; }

    bool OnSetActive();
    int OnWizardBack();

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);

    CClient* m_client;
    const bool m_error;
    std::wstring m_message;
    CLinkStatic* m_text = nullptr;
};

}  // namespace WIZARDS
