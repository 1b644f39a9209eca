#pragma once

#include <memory>

#include "ui/kit/dialogs/CPageDlg.h"

namespace NAdvOpt {

// The options window's pages that exist so far: null for a page id that has none.
std::shared_ptr<CPageDlg> MakeOptionPage(int pageId, const PageServices& services);

}  // namespace NAdvOpt
