/*
 * Maps a page id to a newly made page object, handed out through the common base so that callers
 * need not know the concrete classes. The ids come from the page classes themselves, and each call
 * makes a fresh object that shares nothing with earlier ones but the services passed in.
 */
#include "ui/dialogs/options/OptionPageFactory.h"

#include "ui/dialogs/options/CAudioDlg.h"
#include "ui/dialogs/options/CConnectionDlg.h"
#include "ui/dialogs/options/CHistoryOptDlg.h"
#include "ui/dialogs/options/CHotkeysDlg.h"
#include "ui/dialogs/options/CInterfaceDlg.h"
#include "ui/dialogs/options/CRadioDlg.h"
#include "ui/dialogs/options/CSoundAlertsDlg.h"
#include "ui/dialogs/options/CVoxDlg.h"

namespace NAdvOpt {

// The result may be null, so test it before use. A new page needs its include and a case here.
std::shared_ptr<CPageDlg> MakeOptionPage(int pageId, const PageServices& services) {
    // Case labels must differ, so two pages given the same kPageId would not compile.
    switch (pageId) {
        case CInterfaceDlg::kPageId:
            return std::make_shared<CInterfaceDlg>(services);
        case CSoundAlertsDlg::kPageId:
            return std::make_shared<CSoundAlertsDlg>(services);
        case CHotkeysDlg::kPageId:
            return std::make_shared<CHotkeysDlg>(services);
        case CAudioDlg::kPageId:
            return std::make_shared<CAudioDlg>(services);
        case CConnectionDlg::kPageId:
            return std::make_shared<CConnectionDlg>(services);
        case CVoxDlg::kPageId:
            return std::make_shared<CVoxDlg>(services);
        case CRadioDlg::kPageId:
            return std::make_shared<CRadioDlg>(services);
        case CHistoryOptDlg::kPageId:
            return std::make_shared<CHistoryOptDlg>(services);
        default:
            return nullptr;
    }
}

}  // namespace NAdvOpt
