/*
 * Serves both outcomes of the password change with one class: m_error, fixed at construction,
 * picks the text section, the message and the buttons. WM_INITDIALOG wraps the info control once,
 * and OnSetActive then refreshes text and buttons at each activation, so SetMessage has to run
 * before the error page becomes current.
 */
#include "ui/dialogs/wizards/CWizardPasswordChangePage3.h"

#include "client/CClient.h"
#include "ui/dialogs/wizards/PasswordWizardTexts.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace WIZARDS {

CWizardPasswordChangePage3::CWizardPasswordChangePage3(CClient* client, bool error)
    : CMbPropertyPage(client, kPasswordSection, error ? "page_4" : "page_3"), m_client(client), m_error(error) {}

bool CWizardPasswordChangePage3::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                      LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CWizardPasswordChangePage3>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CWizardPasswordChangePage3::OnInitDialog),
        Map::Chain<CMbPropertyPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CWizardPasswordChangePage3::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    m_text = MakeLinkStatic(GetDlgItem(kInfo));
    handled = false;
    return 0;
}

bool CWizardPasswordChangePage3::OnSetActive() {
    if (m_text) {
        const std::wstring info = m_error ? m_message : PasswordWizardText(m_client, "page_3", "info");
        if (!info.empty()) {
            m_text->SetText(info);
        }
    }
    CStatusRecord status;
    m_client->GetOwnStatusRecord(status);
    CPropSheetBase* frame = GetFrame();
    frame->SetButtons(m_error ? PSWIZB_BACK | PSWIZB_DISABLEDFINISH : PSWIZB_FINISH);
    frame->SetCancelEnabled(m_error);
    // Back needs both the error page and a status code other than 0; with code 0 the error page
    // leaves only Cancel to press.
    frame->SetBackEnabled(m_error && status.code != 0);
    return true;
}

int CWizardPasswordChangePage3::OnWizardBack() {
    // Jumps straight to page 0, past the waiting page; the -1 then keeps the frame from making its
    // own step back as well.
    GetFrame()->SetCurrentPage(0);
    return -1;
}

}  // namespace WIZARDS
