/*
 * Ties the talk button to outgoing messages and to the voice-activation switch. PressTalk,
 * ReleaseTalk and ToggleTalk note where the action came from and then drive the button, whose
 * handlers are OnTalkPress and OnTalkRelease. m_voxResume carries the paused state from press to
 * release.
 */
#include <set>
#include <vector>

#include "client/CClient.h"
#include "foundation/PostMessageRetry.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/kit/talk/CMessageButton.h"

// The push-to-talk button's press and release: a message to the current tab's talk targets, with voice activation
// paused for a press from the window (or a locked one) and resumed after the release.

using namespace plat;

bool CContactsTabbedDlg::OnTalkPress(int source) {
    std::set<Item> targets;
    Item soleGroup;
    Item third;
    m_current->GetTalkTargets(targets, soleGroup, third, true);
    const bool locked = source == CMessageButton::kMouse;
    m_voxResume = m_client.IsVoxActive() && (m_pressFromWindow || locked);
    if (m_voxResume) {
        m_client.SetVoxSwitch(false, false);
        if (locked) {
            m_talkButton->BeginMouseCapture();
        }
    }
    // The origin counts for one press only. Back at true, the next press that does not come
    // through PressTalk or ToggleTalk is taken as one from the window.
    m_pressFromWindow = true;
    std::wstring error;
    const bool started = m_client.MessageOutBegin(std::vector<Item>(targets.begin(), targets.end()), nullptr, soleGroup,
                                                  third, std::string(), error) != nullptr;
    // Without a message there is nothing to wait for, so voice activation returns at once;
    // clearing the flag keeps a later release from resuming it again.
    if (!started && m_voxResume) {
        m_voxResume = false;
        m_client.SetVoxSwitch(true, false);
    }
    return started;
}

void CContactsTabbedDlg::OnTalkRelease() {
    m_client.StopTransmit();
    if (m_voxResume) {
        m_voxResume = false;
        // Resumed through the queue, after the release has been handled. OnResumeVox acts only if
        // both parameters carry these values.
        PostMessageRetry(m_hWnd, UM_RESUME_VOX, kResumeVoxW, kResumeVoxL, 500);
    }
}

LRESULT CContactsTabbedDlg::OnResumeVox(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    if (wParam == kResumeVoxW && lParam == kResumeVoxL && m_talkButton->GetHwnd()) {
        m_client.SetVoxSwitch(true, false);
    }
    return 0;
}

void CContactsTabbedDlg::PressTalk(bool onLock, bool fromWindow) {
    m_pressFromWindow = fromWindow;
    m_talkButton->SyncPressedState(true, onLock);
}

void CContactsTabbedDlg::ReleaseTalk(bool onLock, bool fromWindow) {
    m_pressFromWindow = fromWindow;
    m_talkButton->SyncPressedState(false, onLock);
}

void CContactsTabbedDlg::ToggleTalk(bool onLock, bool fromWindow) {
    m_pressFromWindow = fromWindow;
    m_talkButton->Toggle(onLock);
}

void CContactsTabbedDlg::CancelTalk() {
    m_talkButton->Cancel();
}

void CContactsTabbedDlg::ResetTalkButton() {
    m_talkButton->ResetState();
}
