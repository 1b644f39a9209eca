/*
 * Replaces the status with an automatic away one when the user goes idle and puts the saved one
 * back on activity, m_autoAwayActive marking that a saved status is held.
 */
#include "app/CMainFrameImpl.h"

namespace {

constexpr int kAvailable = 2;
constexpr int kBusy = 3;
constexpr int kAway = 4;
constexpr int kHeadphones = 5;

}  // namespace

void CMainFrameImpl::OnIdleAway() {
    const int status = GetStatusCode();
    const bool awayFrom = status == kAvailable || status == kBusy || status == kHeadphones;
    if (!IsAutoAwayEnabled() || m_autoAwayActive || IsGatewayMode() || !awayFrom) {
        return;
    }
    // Saved before SetStatus replaces it, since OnActivityBack restores from this record.
    GetOwnStatusRecord(m_statusBeforeAway);
    const std::wstring text = LocalText("statuses", "autoaway");
    SetStatus({text.empty() ? L"Away" : text, kAway}, true, false);
    m_autoAwayActive = true;
}

void CMainFrameImpl::OnActivityBack() {
    if (m_autoAwayActive) {
        m_autoAwayActive = false;
        SetStatus(m_statusBeforeAway, true, false);
    }
}
