#include "ui/dialogs/options/OptionPageFactory.h"

#include "ui/dialogs/options/CConnectionDlg.h"
#include "ui/dialogs/options/CInterfaceDlg.h"

namespace NAdvOpt {

std::shared_ptr<CPageDlg> MakeOptionPage(int pageId, const PageServices& services) {
    switch (pageId) {
        case CInterfaceDlg::kPageId:
            return std::make_shared<CInterfaceDlg>(services);
        case CConnectionDlg::kPageId:
            return std::make_shared<CConnectionDlg>(services);
        default:
            return nullptr;
    }
}

}  // namespace NAdvOpt
