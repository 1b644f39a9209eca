#pragma once

#include "platform/kernel/Types.h"

namespace WIZARDS {

// What the wizard's buttons are to show: the request posted to the sheet (PSWIZB_ flags), then the buttons enabled
// or disabled directly. The sheet handles the posted request after the direct calls, so Back and Next end up as
// the posted flags say and Cancel as `cancelEnabled`.
struct WizardButtonRequest {
    plat::DWORD postedFlags = 0;
    bool backEnabled = false;
    bool nextEnabled = false;
    bool cancelEnabled = false;
    bool finishEnabled = false;

    bool operator==(const WizardButtonRequest&) const = default;
};

// The state of a wizard frame's buttons, changed by the pages through the frame's control interface.
class WizardButtonState {
public:
    // Back flag and back enabled both take the value; Next likewise.
    void SetBackEnabled(bool enabled);
    void SetNextEnabled(bool enabled);
    void SetFinishEnabled(bool enabled);
    void SetCancelEnabled(bool enabled);
    // PSWIZB_BACK and PSWIZB_NEXT set their flags (cleared when absent); PSWIZB_DISABLEDFINISH shows Finish disabled,
    // else PSWIZB_FINISH shows it enabled, else Finish is hidden (its enabled value kept). PSWIZB_CANCEL is recorded as
    // cancel shown, or always with `cancelAlwaysShown`.
    void SetButtons(plat::DWORD flags, bool cancelAlwaysShown = false);

    WizardButtonRequest Request() const;
    bool IsCancelShown() const { return m_cancelShown; }

private:
    bool m_back = false;
    bool m_backEnabled = true;
    bool m_next = false;
    bool m_nextEnabled = true;
    bool m_finishShown = false;
    bool m_finishEnabled = true;
    bool m_cancelShown = false;
    bool m_cancelEnabled = true;
};

}  // namespace WIZARDS
