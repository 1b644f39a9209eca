#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

// Asks the control's parent for the brush to paint the control with (WM_CTLCOLOR... `message`), which may set the
// context's colours too; a parent that answers nothing gets the default brush and colours of the kind.
HBRUSH ControlBrush(HWND control, HDC dc, UINT message);

// The keyboard cues the control's window hides now (UISF_HIDEFOCUS, UISF_HIDEACCEL).
WORD HiddenCues(HWND control);

}  // namespace plat::detail
