#include "app/controller/CClientCore.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"

// What keys a transmission besides the user's own press: voice activation and the radio's receive side.
namespace controller {

bool CClientCore::IsVoiceActivationWanted() {
    return m_settingsGroup.settings->GetVoxEnabled() || m_radio.voxReceive;
}

// From the radio interface's construction and destruction, on the thread that reconfigures the interfaces. No
// caller asks for a notice, so `notify` changes nothing.
void CClientCore::SetRadioVoxReceive(bool on, bool /*notify*/) {
    m_radio.voxReceive = on;
    m_voice.gate->SetCondition4(IsVoiceActivationWanted());
}

// Any thread: voice activation on the capture thread, a radio's receive worker, the link's receiving thread. The
// views hand the press to the UI thread; the statistics count the presses they took.
bool CClientCore::PressTalkOnActivePage(bool press) {
    if (!Views().PressTalkOnActivePage(press)) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_radio.lock);
    m_radio.statistics.transmissions += press ? 1 : 0;
    m_radio.statistics.transmitting = press;
    return true;
}

}  // namespace controller
