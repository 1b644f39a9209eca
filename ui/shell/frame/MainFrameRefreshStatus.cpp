/*
 * OnRefreshStatus works out one status code and image from the session state and gives them to
 * both the tray icon and the status pane. PostRefreshStatus asks for that through the window's
 * queue, while OnCheckTrayIcon calls it directly when there is no tray icon. The connecting icons
 * are loaded once into m_connectingIcons and reused for the animation.
 */
#include "contacts/vocabulary/PresenceCodes.h"
#include "platform/gdi/PngResource.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/ui/MessageQueue.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/StatusPanes.h"
#include "ui/shell/tray/CTrayIcon.h"
#include "ui/shell/tray/FrameIcon.h"

// The tray icon and the status bar's first pane tell the session and the user's own status; the tray icon is kept
// in the notification area, and made afresh for a new one.

namespace {

constexpr plat::WORD kConnectingStrip = 254;
constexpr int kIconSize = 16;

bool IsConnecting(SessionState state) {
    return state == SessionState::SigningIn || state == SessionState::SigningOut;
}

}  // namespace

void CMainFrame::PostRefreshStatus() {
    if (const plat::HWND window = GetWindow()) {
        plat::PostMessage(window, kRefreshStatus, 0, 0);
    }
}

void CMainFrame::MakeConnectingIcons() {
    CAnimation strip;
    if (!strip.SetBitmap(plat::LoadPngResource(kConnectingStrip, plat::CLR_NONE, false))) {
        return;
    }
    for (int frame = 0; frame < strip.GetFrameCount(); ++frame) {
        if (const plat::HICON icon = shell::FrameIcon(strip, frame)) {
            m_connectingIcons.push_back(icon);
        }
    }
}

void CMainFrame::DestroyConnectingIcons() {
    for (const plat::HICON icon : m_connectingIcons) {
        plat::DestroyIcon(icon);
    }
    // Emptying the list keeps a second call from destroying the same handles again.
    m_connectingIcons.clear();
}

// Signed out or signing in the icons show Offline; signed in or signing out, the own status.
void CMainFrame::OnRefreshStatus() {
    const SessionState state = GetSessionState();
    const bool online = state == SessionState::SignedIn || state == SessionState::SigningOut;
    // A Busy user (3) who is signing out still shows 3, with the connecting animation; one who is
    // signing in shows 0.
    const int code = online ? GetStatusCode() : 0;
    const int frame = StatusToImageCode(code);
    const auto strip = m_statusPanes.GetStatusStrip();
    // The exit test keeps a late refresh from putting the icon back while the program closes.
    if (!m_tray && !IsExiting()) {
        CreateTrayIcon();
    }
    if (m_tray && !IsExiting()) {
        plat::HICON icon = strip ? shell::FrameIcon(*strip, frame) : nullptr;
        if (icon == nullptr) {
            // LoadIcon returns an icon shared by the system, so the tray gets a copy of its own.
            icon = plat::CopyIcon(plat::LoadIcon(plat::IDI_APPLICATION), kIconSize, kIconSize);
        }
        m_tray->SetIcon(icon);
        // Old frames go first, or each refresh while connecting would add the whole set again.
        m_tray->ClearAnimation();
        if (IsConnecting(state)) {
            for (const plat::HICON connecting : m_connectingIcons) {
                m_tray->AddAnimationFrame(connecting);
            }
            m_tray->SetBlink(static_cast<unsigned>(m_connectingIcons.size()), 0);
        }
        m_tray->SetTooltip(BuildTitleText());
    }
    if (!plat::IsWindow(m_statusBar.m_hWnd)) {
        return;
    }
    std::wstring text;
    GetStatusMessage(code, text);
    if (text.empty()) {
        text = GetStatusName(code);
    }
    const auto panel = GetSignInPanel();
    // The pane is disabled during signing in and signing out.
    const bool enabled =
        state == SessionState::SignedIn || (state == SessionState::SignedOut && panel && panel->CanSignIn());
    m_statusPanes.ShowStatus(frame, text, enabled);
}

void CMainFrame::OnCheckTrayIcon() {
    if (IsExiting()) {
        return;
    }
    if (m_tray) {
        m_tray->Check();
    } else {
        OnRefreshStatus();
    }
}

void CMainFrame::OnTaskbarCreated() {
    // A restarted taskbar has lost its icons; with m_tray empty, the posted refresh makes a new
    // one.
    m_tray.reset();
    PostRefreshStatus();
}
