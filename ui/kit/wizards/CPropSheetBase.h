#pragma once

#include "platform/kernel/Types.h"

namespace WIZARDS {

// What a wizard's pages may ask of their frame: the wizard buttons and the current page.
class CPropSheetBase {
public:
    virtual ~CPropSheetBase() = default;
    // Back (or Next) is offered and enabled, or neither.
    virtual void SetBackEnabled(bool enabled) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void SetFinishEnabled(bool enabled) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    // Makes the page of that index current; before the window exists, the page shown first.
    virtual void SetCurrentPage(int index) = 0;
    // PSWIZB_ flags: which buttons are offered (WizardButtonState::SetButtons).
    virtual void SetButtons(plat::DWORD flags) = 0;
};

// The control interface of the frame whose texts come from the localisation; the same operations.
class CMbPropertySheetBase : public CPropSheetBase {};

}  // namespace WIZARDS
