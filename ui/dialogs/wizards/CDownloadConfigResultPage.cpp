#include "ui/dialogs/wizards/CDownloadConfigResultPage.h"

#include "foundation/TextEdit.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace WIZARDS {

CDownloadConfigResultPage::CDownloadConfigResultPage(bool failure)
    : CPropPage(failure ? L"Failure" : L"Success",
                failure ? L"Configuration procedure has failed" : L"Configuration procedure has finished"),
      m_failure(failure) {}

bool CDownloadConfigResultPage::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                     LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CDownloadConfigResultPage>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CDownloadConfigResultPage::OnInitDialog),
        Map::Chain<CPropPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CDownloadConfigResultPage::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    m_text = MakeLinkStatic(GetDlgItem(kMessage));
    handled = false;
    return 0;
}

// The message holds what a server sent and the address typed: its "%" are doubled, so that none of it makes a link.
bool CDownloadConfigResultPage::OnSetActive() {
    if (m_failure && m_text) {
        m_text->SetText(ReplaceAll(m_message, L"%", L"%%"));
    }
    CPropSheetBase* frame = GetFrame();
    frame->SetCancelEnabled(m_failure);
    frame->SetButtons(m_failure ? PSWIZB_BACK | PSWIZB_DISABLEDFINISH | PSWIZB_CANCEL : PSWIZB_FINISH);
    return true;
}

int CDownloadConfigResultPage::OnWizardBack() {
    GetFrame()->SetCurrentPage(0);
    return -1;
}

}  // namespace WIZARDS
