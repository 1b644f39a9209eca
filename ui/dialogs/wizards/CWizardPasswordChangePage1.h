#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/dialogs/wizards/ErrorIndicatorButton.h"
#include "ui/dialogs/wizards/PasswordChecks.h"
#include "ui/kit/wizards/CMbPropertyPage.h"

namespace kit {
class ResultRelay;
class UiThread;
}  // namespace kit

namespace WIZARDS {

class CWizardPasswordChangePage3;

// The password wizard's first page: the old password and the new one twice, checked as they are typed; Next
// reduces them to their digests, refuses locally what it can and sends the change to the load servers. The result
// comes back through the UI-thread dispatcher and leads to the success or the error page.
class CWizardPasswordChangePage1 : public CMbPropertyPage<277, CWizardPasswordChangePage1> {
public:
    enum Control {
        kOldPassword = 1007,
        kNewPassword = 1068,
        kConfirmation = 1004,
        kOldLabel = 1060,
        kNewLabel = 1066,
        kConfirmLabel = 1058,
        kHintLabel = 0xFFFF,
        kRulesLabel = 1355,
        kIndicator = 1356,
    };
    static constexpr plat::UINT kRequestFinished = plat::WM_USER + 2;
    static constexpr plat::UINT kShowResult = plat::WM_USER + 3;
    static constexpr int kPasswordLimit = 64;
    enum Page { kWaitingPage = 1, kSuccessPage = 2, kErrorPage = 3 };

    CWizardPasswordChangePage1(CClient* client, CWizardPasswordChangePage3& errorPage);
    ~CWizardPasswordChangePage1() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    // The dispatcher that carries the request's result back; null ends the carrying.
    void SetDispatcher(kit::UiThread* dispatcher);
    // The result code of the last request: 1 until one finished.
    int GetResult() const { return m_result; }
    const std::string& GetNewHash() const { return m_newHash; }

    bool OnSetActive();
    int OnWizardNext();
    plat::HWND OnQueryInitialFocus(plat::HWND);

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnRequestFinished(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnShowResult(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnNewPasswordChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnFieldChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnIndicator(plat::WORD, plat::WORD, plat::HWND, bool&);

    void SetLabelTexts();
    void UpdateNext();
    // The complexity verdict on the typed new password; the composed message is kept for the tooltip and balloon.
    bool CheckTypedComplexity();
    void ShowBalloon();
    void ShowError(int code);
    void Send();

    CClient* const m_client;
    CWizardPasswordChangePage3& m_errorPage;
    int m_result = 1;
    std::string m_oldHash;
    std::string m_newHash;
    std::wstring m_balloonTitle;
    std::wstring m_message;
    std::optional<PasswordChecks> m_checks;
    ErrorIndicatorButton m_indicator;
    kit::UiThread* m_dispatcher = nullptr;
    std::shared_ptr<kit::ResultRelay> m_relay;
};

}  // namespace WIZARDS
