/*
 * Runs a small layered pop-up that fades in, can be dragged, and opens its contact when clicked.
 * Show stores the content under the lock and posts a message, so the layout is done in the window
 * procedure; hiding goes the same way, at once or after a timer. While the fade timer runs, each
 * tick raises the alpha, advances the animations and repaints. A press takes the mouse capture,
 * and the release decides between a click and the end of a drag.
 */
#include "ui/shell/notify/CFadeNotify.h"

#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/gdi/PngResource.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace {

constexpr const wchar_t* kClassName = L"TalvikFadeNotify";

// A strip of square frames as wide as the bitmap is high.
void LoadSquares(CAnimation& strip, HBITMAP bitmap) {
    // The frame width follows from the height: a strip of 96 by 16 pixels holds six frames of 16.
    if (strip.SetBitmap(bitmap)) {
        strip.SetFrameWidth(strip.GetBitmapHeight());
    }
}

}  // namespace

CFadeNotify::CFadeNotify(CClient* client, HWND mainWindow) : m_client(client), m_mainWindow(mainWindow) {
    if (const auto settings = m_client->GetSettings()) {
        // Both start as unset, so if the settings leave them alone the anchor stays unset and the
        // destructor does not save it.
        std::int32_t left = kUnset;
        std::int32_t top = kUnset;
        settings->GetNotificationPosition(left, top);
        m_anchor = {left, top};
    }
    // The images come before the window because the background's size is the window's size.
    LoadImages();
    m_width = m_background.GetSize().cx;
    m_height = m_background.GetSize().cy;
    RegisterKitClass(kClassName, 0, nullptr, nullptr);
    // The tool window style keeps the pop-up off the taskbar and out of Alt+Tab.
    CreateKitWindow(kClassName, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    ComputeRect(), nullptr, 0);
}

CFadeNotify::~CFadeNotify() {
    const auto settings = m_client->GetSettings();
    if (settings && m_anchor.x != kUnset && m_anchor.y != kUnset) {
        settings->SetNotificationPosition(m_anchor.x, m_anchor.y);
    }
    // Destroyed here, while the members still exist and WindowProc is still this class's:
    // WM_DESTROY arrives during the call and uses the lock, the surface and the background.
    if (m_hWnd) {
        plat::DestroyWindow(m_hWnd);
    }
}

void CFadeNotify::LoadImages() {
    const auto customization = m_client->GetCustomization();
    if (!customization) {
        return;
    }
    LoadSquares(m_receiving, customization->LoadPng224(CLR_NONE));
    LoadSquares(m_sending, customization->LoadPng226(CLR_NONE));
    LoadSquares(m_connected, customization->LoadPng320(CLR_NONE));
    m_muted.SetBitmap(customization->LoadPng363(CLR_NONE));
    m_picture.SetBitmap(customization->LoadBuddyLargeImage(CLR_NONE));
    m_background.AttachBitmap(LoadPngResource(customization->IsHighDpi() ? 455 : 247, CLR_NONE, false));
}

void CFadeNotify::Show(const std::wstring& title, const std::shared_ptr<BUDDY_::CItem>& item,
                       const std::wstring& sender, int pictureFrame) {
    {
        const std::lock_guard lock(m_lock);
        m_title = title;
        m_item = item;
        // The sender is kept only for a channel; for another item, or none, the cast gives null
        // and the sender is cleared.
        m_sender = std::dynamic_pointer_cast<BUDDY_::CChannel>(item) ? sender : std::wstring();
        m_pictureFrame = pictureFrame;
    }
    // Posted after the lock's scope has ended, so the handler does not have to wait for this call.
    PostMessage(m_hWnd, UM_NOTIFY_LAYOUT, 0, 0);
}

void CFadeNotify::Hide(bool afterDelay) {
    if (afterDelay) {
        // Setting a timer that is already running restarts it, so a repeated call puts the hiding
        // off again.
        SetTimer(m_hWnd, kHideTimer, kHideMs, nullptr);
    } else {
        PostMessage(m_hWnd, UM_NOTIFY_HIDE, 0, 0);
    }
}

POINT CFadeNotify::GetAnchor() const {
    return m_anchor;
}

BYTE CFadeNotify::GetAlpha() const {
    const std::lock_guard lock(m_lock);
    return m_alpha;
}

LRESULT CFadeNotify::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
        case WM_CLOSE:  // Alt+F4 leaves the pop-up alone
        case WM_ERASEBKGND:
            return 0;
        case WM_DESTROY: {
            KillTimer(m_hWnd, kFadeTimer);
            const std::lock_guard lock(m_lock);
            m_surface.Destroy();
            m_background.Destroy();
            return 0;
        }
        case WM_ACTIVATE:
            // Only activation by a mouse press starts a click or drag; other activations are
            // ignored.
            if (LOWORD(wParam) == WA_CLICKACTIVE) {
                OnClickActivate();
            }
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp();
            return 0;
        case WM_CAPTURECHANGED:
            // The capture has gone elsewhere, so the drag is over. OnButtonUp's ReleaseCapture
            // leads here too, with no window in lParam.
            if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
                m_dragging = false;
            }
            return 0;
        case UM_NOTIFY_LAYOUT:
            Layout();
            return 0;
        case UM_NOTIFY_HIDE:
            HideNow();
            return 0;
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

void CFadeNotify::OnTimer(UINT_PTR timer) {
    if (timer == kHideTimer) {
        // Windows timers repeat, so this one is stopped at its first tick.
        KillTimer(m_hWnd, kHideTimer);
        PostMessage(m_hWnd, UM_NOTIFY_HIDE, 0, 0);
        return;
    }
    // Ticks go on after the fade has reached 255, because the animations need them; HideNow stops
    // the timer.
    FadeStep();
    m_receiving.NextFrame();
    m_sending.NextFrame();
    m_connected.NextFrame();
    Paint();
}

// Skipped when the lock is busy rather than waited for; the next tick fades on.
void CFadeNotify::FadeStep() {
    const std::unique_lock lock(m_lock, std::try_to_lock);
    if (lock && m_alpha < 255) {
        // Compared before adding, as the sum could pass a byte's range: with a step of 20, 240
        // goes straight to 255 instead of wrapping to 4.
        m_alpha = m_alpha > 255 - kFadeStep ? 255 : static_cast<BYTE>(m_alpha + kFadeStep);
    }
}

void CFadeNotify::HideNow() {
    const std::lock_guard lock(m_lock);
    // Back to transparent, so that the next fade starts from nothing.
    m_alpha = 0;
    const RECT rect = ComputeRect();
    SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE);
    KillTimer(m_hWnd, kFadeTimer);
    m_surface.Destroy();
}

// A press on the pop-up activates it: the activation goes back to the main window, and the press may become a
// click or a drag.
void CFadeNotify::OnClickActivate() {
    if (m_mainWindow && IsWindow(m_mainWindow)) {
        SetActiveWindow(m_mainWindow);
    }
    m_dragging = false;
    // Kept in screen coordinates, as the window itself moves during a drag. The capture brings
    // moves and the release here even when the pointer leaves the pop-up.
    m_pressPoint = GetCursorPos();
    SetCapture(m_hWnd);
}

void CFadeNotify::OnMouseMove(POINT client) {
    if (GetCapture() != m_hWnd) {
        return;
    }
    POINT screen = client;
    ClientToScreen(m_hWnd, &screen);
    const LONG dx = screen.x - m_pressPoint.x;
    const LONG dy = screen.y - m_pressPoint.y;
    // Squared lengths save the root. With a threshold of 4, a move of (4, 0) gives 16 and is still
    // a click, while (3, 3) gives 18 and starts a drag. Once dragging, every move counts, however
    // small.
    if (!m_dragging && dx * dx + dy * dy <= kDragThreshold * kDragThreshold) {
        return;
    }
    m_dragging = true;
    m_anchor.x += dx;
    m_anchor.y += dy;
    // The anchor is the window's bottom right corner, hence the size taken off.
    SetWindowPos(m_hWnd, nullptr, m_anchor.x - m_width, m_anchor.y - m_height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The next move is measured from here. Moves of 5 and then 3 pixels add up to 8; from the
    // first press point they would add 5 and then 8.
    m_pressPoint = screen;
}

void CFadeNotify::OnButtonUp() {
    if (!m_dragging) {
        std::shared_ptr<BUDDY_::CItem> item;
        {
            // The item is copied out so that the lock is free while the contact is activated and
            // when HideNow takes it.
            const std::lock_guard lock(m_lock);
            item = m_item;
        }
        if (item) {
            m_client->ActivateContact(item);
        }
        HideNow();
    }
    // Released last: it sends WM_CAPTURECHANGED, which clears m_dragging, and a finished drag
    // would then pass for a click.
    ReleaseCapture();
}
