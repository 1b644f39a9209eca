/*
 * Keeps which wizard buttons are offered and which are enabled, and turns both into one request
 * for the sheet. It touches no window, so pages may change the state before the sheet exists.
 */
#include "ui/kit/wizards/WizardButtonState.h"

#include "platform/toolkit/sheet/PropertySheet.h"

namespace WIZARDS {

void WizardButtonState::SetBackEnabled(bool enabled) {
    m_back = enabled;
    m_backEnabled = enabled;
}

void WizardButtonState::SetNextEnabled(bool enabled) {
    m_next = enabled;
    m_nextEnabled = enabled;
}

void WizardButtonState::SetFinishEnabled(bool enabled) {
    m_finishEnabled = enabled;
}

void WizardButtonState::SetCancelEnabled(bool enabled) {
    m_cancelEnabled = enabled;
}

// The enabled values of Back, Next and Cancel are left alone. After SetBackEnabled(false), passing
// PSWIZB_BACK offers Back again in the posted flags while `backEnabled` stays false.
void WizardButtonState::SetButtons(plat::DWORD flags, bool cancelAlwaysShown) {
    m_back = (flags & plat::PSWIZB_BACK) != 0;
    m_next = (flags & plat::PSWIZB_NEXT) != 0;
    if (flags & plat::PSWIZB_DISABLEDFINISH) {
        m_finishShown = true;
        m_finishEnabled = false;
    } else if (flags & plat::PSWIZB_FINISH) {
        m_finishShown = true;
        m_finishEnabled = true;
    } else {
        // The enabled value survives hiding, so `finishEnabled` in the request may be true while
        // no Finish flag is posted.
        m_finishShown = false;
    }
    m_cancelShown = cancelAlwaysShown || (flags & plat::PSWIZB_CANCEL) != 0;
}

WizardButtonRequest WizardButtonState::Request() const {
    WizardButtonRequest request;
    if (m_back) {
        request.postedFlags |= plat::PSWIZB_BACK;
    }
    if (m_next) {
        request.postedFlags |= plat::PSWIZB_NEXT;
    }
    if (m_finishShown) {
        request.postedFlags |= m_finishEnabled ? plat::PSWIZB_FINISH : plat::PSWIZB_DISABLEDFINISH;
    }
    // A button that is not offered is never reported as enabled, whatever its own value says.
    request.backEnabled = m_back && m_backEnabled;
    request.nextEnabled = m_next && m_nextEnabled;
    request.cancelEnabled = m_cancelEnabled;
    request.finishEnabled = m_finishEnabled;
    return request;
}

}  // namespace WIZARDS
