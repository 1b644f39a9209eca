/*
 * Keeps the state of a talk button with a lock strip and turns presses into calls of the press and
 * release handlers. Toggle and SyncPressedState both go through HandlePress, which starts a talk,
 * lets PressOnLock flip voice activation, or lets EndPress finish a running talk. Release, Cancel
 * and ResetState are the other ways back to idle and differ in which flags they clear and whether
 * the release handler runs. The flags m_pressed, m_lockHot, m_latched and m_voxLock are shared by
 * all of these, so a change to one path has to be checked against the others.
 */
#include "ui/kit/talk/CMessageButton.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "ui/kit/talk/CAccMessageButton.h"

using namespace plat;

namespace {

// Each image is a strip of three frames stacked: idle, pressed, disabled.
void LoadStrip(CAnimation& strip, HBITMAP bitmap) {
    strip.Clear();
    if (strip.SetBitmap(bitmap)) {
        strip.SetFrameWidth(strip.GetBitmapWidth());
        // A bitmap of 40 by 96 gives frames of 40 by 32; a height that does not divide by three
        // loses the remainder.
        strip.SetFrameHeight(strip.GetBitmapHeight() / 3);
    }
}

}  // namespace

CMessageButton::CMessageButton(CClient* client) : CAccessibleWidget("pttbutton"), m_client(client) {}

// Either handler may be empty. Without a press handler a press counts as accepted.
void CMessageButton::SetHandlers(PressHandler press, ReleaseHandler release) {
    m_press = std::move(press);
    m_release = std::move(release);
}

void CMessageButton::LoadImages() {
    if (!m_hWnd || !GetParent(m_hWnd)) {
        return;
    }
    const auto customization = m_client->GetCustomization();
    if (customization) {
        LoadStrip(m_talkImage, customization->LoadSpeakImage(CLR_NONE));
        LoadStrip(m_lockImage, customization->LoadLockImage(CLR_NONE));
    }
    m_lastPoint = {};
}

// The two images stand side by side, so widths add up and the taller one sets the height: 40 by 32
// and 16 by 30 need 56 by 32.
int CMessageButton::GetPreferredWidth() const {
    return m_talkImage.GetFrameWidth() + m_lockImage.GetFrameWidth();
}

int CMessageButton::GetPreferredHeight() const {
    return std::max(m_talkImage.GetFrameHeight(), m_lockImage.GetFrameHeight());
}

// While pressed the window stays enabled; the end of the press disables it.
void CMessageButton::SetTalkAllowed(bool allowed) {
    // Without a window the new value is not stored either.
    if (!m_hWnd || allowed == m_talkAllowed) {
        return;
    }
    m_talkAllowed = allowed;
    if (!m_pressed) {
        EnableWindow(m_hWnd, allowed);
        Repaint();
    }
}

bool CMessageButton::Toggle(bool onLock) {
    // With no source given, a change of voice activation made this way does not count as one made
    // with the mouse.
    return HandlePress(onLock, kNoSource, nullptr, nullptr);
}

// In plain mode a press toggles the talk; in voice-activation or gateway mode a press on the lock strip switches
// voice activation and one on the talk part starts or stops the talk. True: the caller may capture the mouse.
bool CMessageButton::HandlePress(bool onLock, int source, bool* lockTurnedOff, const Request* request) {
    bool unused = false;
    // Binding to a local when the caller passes null lets the code below write the flag without
    // testing the pointer.
    bool& turnedOff = lockTurnedOff ? *lockTurnedOff : unused;
    turnedOff = false;
    const bool gateway = m_client->IsGatewayMode();
    const bool plain = !gateway && !VoxEnabled();
    if (plain) {
        // Only plain mode refuses a press on a disabled window.
        if (!IsWindowEnabled(m_hWnd)) {
            return false;
        }
        m_lockHot = onLock && !m_latched;
        // A voice-activation lock left over from the other mode is cleared by a plain press, and
        // the caller is told.
        turnedOff = m_voxLock;
        m_voxLock = false;
        SetVoxSwitch(false, source);
    } else if (onLock && !PressOnLock(gateway, source, turnedOff, request)) {
        return false;
    }
    if (!m_pressed) {
        if (!onLock || plain) {
            // Set before the handler runs, so the handler already sees the button as pressed; its
            // answer then decides whether it stays so. In the other modes a press on the lock
            // strip starts no talk.
            m_pressed = true;
            if (m_press) {
                m_pressed = m_press(source);
            }
        }
        Repaint();
        return true;
    }
    return EndPress(onLock, plain, turnedOff, request);
}

// The lock strip as the voice-activation switch; false when the request finds it as wanted already.
bool CMessageButton::PressOnLock(bool gateway, int source, bool& lockTurnedOff, const Request* request) {
    // With request->down true and the lock already on, nothing is flipped.
    if (request && m_voxLock == request->down) {
        return false;
    }
    m_voxLock = !m_voxLock;
    m_lockHot = m_voxLock;
    if (m_voxLock) {
        m_latched = false;
    } else {
        lockTurnedOff = true;
    }
    // In gateway mode only the button's own flags change; the client's switch is left alone.
    if (!gateway) {
        SetVoxSwitch(m_voxLock, source);
    }
    return true;
}

bool CMessageButton::EndPress(bool onLock, bool plain, bool& lockTurnedOff, const Request* request) {
    // The button is already pressed here, so a request for the pressed state must not end the
    // talk.
    if (request && request->down) {
        return false;
    }
    // Makes up for the disabling that SetTalkAllowed puts off during a press. The release handler
    // then runs while m_pressed is still true.
    DisableUnlessAllowed();
    CallRelease();
    m_pressed = false;
    // Ending a talk from the talk part leaves the voice-activation lock on; the other cases clear
    // it and give up the mouse.
    if (!onLock && !plain) {
        Repaint();
        return true;
    }
    m_lockHot = false;
    m_latched = false;
    if (m_voxLock) {
        lockTurnedOff = true;
    }
    m_voxLock = false;
    ReleaseOwnCapture();
    Repaint();
    return false;
}

// With keep the talk goes on and only the source of the press is forgotten. The lock strip stays
// hot as long as m_voxLock is on.
void CMessageButton::Release(bool keep) {
    if (m_pressed && !keep) {
        DisableUnlessAllowed();
        CallRelease();
        m_pressed = false;
        m_latched = false;
        if (!m_voxLock) {
            m_lockHot = false;
        }
        Repaint();
    }
    m_pressSource = kNoSource;
}

bool CMessageButton::SyncPressedState(bool down, bool onLock) {
    if (!down) {
        // Letting go on the lock strip changes nothing, so a locked talk goes on.
        if (m_pressed && !onLock) {
            Release(false);
        }
        return true;
    }
    if (onLock && m_lockHot) {
        return true;
    }
    // The request turns the toggle into a wanted state: on a button already pressed, HandlePress
    // returns false and the talk continues.
    const Request request{true};
    return HandlePress(onLock, kNoSource, nullptr, &request);
}

void CMessageButton::Cancel() {
    // The flags are cleared before the handler runs, so a nested Cancel finds nothing pressed and
    // does not call it twice.
    const bool wasPressed = m_pressed;
    m_pressed = m_lockHot = m_voxLock = m_latched = false;
    m_pressSource = kNoSource;
    if (wasPressed) {
        CallRelease();
    }
    ReleaseOwnCapture();
    Repaint();
}

// Unlike Cancel, this does not call the release handler, even when a talk was on.
void CMessageButton::ResetState() {
    m_pressed = m_lockHot = m_latched = m_voxLock = false;
    ReleaseOwnCapture();
    Repaint();
}

void CMessageButton::BeginMouseCapture() {
    m_pressSource = kMouse;
    SetCapture(m_hWnd);
}

bool CMessageButton::VoxEnabled() const {
    const auto settings = m_client->GetSettings();
    // Missing settings count as voice activation off.
    return settings && settings->GetVoxEnabled();
}

// The controller stores the switch with the selected contacts only for a change made with the mouse.
void CMessageButton::SetVoxSwitch(bool on, int source) {
    m_client->SetVoxSwitch(on, source == kMouse);
}

void CMessageButton::DisableUnlessAllowed() {
    // Only ever disables; enabling is left to SetTalkAllowed.
    if (!m_talkAllowed) {
        EnableWindow(m_hWnd, false);
        Repaint();
    }
}

void CMessageButton::CallRelease() {
    if (m_release) {
        m_release();
    }
}

void CMessageButton::ReleaseOwnCapture() {
    // ReleaseCapture would also take the mouse from another window of this thread, hence the test.
    if (m_hWnd && GetCapture() == m_hWnd) {
        ReleaseCapture();
    }
}

void CMessageButton::Repaint(bool now) {
    if (m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, false);
        if (now) {
            // Paints before returning instead of waiting for the next WM_PAINT from the queue.
            UpdateWindow(m_hWnd);
        }
    }
}

IAccessible* CMessageButton::CreateAccessible() {
    // The weak pointer keeps a screen reader from prolonging the button's life. It is empty unless
    // a shared_ptr owns the button, and the object would then answer as disconnected.
    return CAccMessageButton::Create(weak_from_this());
}
