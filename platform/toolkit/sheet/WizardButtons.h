#pragma once

#include "platform/toolkit/sheet/SheetState.h"

namespace plat::detail {

// Sets the wizard's buttons as PSWIZB_ flags say: Back and Next enabled by their flags; Finish in Next's place when
// either Finish flag is given (enabled with PSWIZB_FINISH alone), and then the default button.
void SetWizardButtons(HWND sheet, SheetState& state, DWORD flags);

}  // namespace plat::detail
