#pragma once

#include <functional>
#include <memory>

#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "ui/kit/accessibility/CAccessibleWidget.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"

class CClient;

// The large push-to-talk button: held (mouse, touch as the mouse, Enter or Space) it talks through the press and
// release handlers its owner binds; releasing the mouse over the lock strip at its right end latches the talk, and
// in voice-activation or gateway mode the lock strip switches voice activation. Takes over an owner-drawn button
// whose parent reflects WM_DRAWITEM; made by shared pointer, which its accessibility proxy holds weakly. UI thread.
class CMessageButton : public kit::KitWindow,
                       public std::enable_shared_from_this<CMessageButton>,
                       public CAccessibleWidget {
public:
    // The source of a press: none (keys of the owner, accessibility), the mouse, the keyboard.
    enum Source { kNoSource = 0, kMouse = 1, kKeyboard = 2 };
    using PressHandler = std::function<bool(int source)>;
    using ReleaseHandler = std::function<void()>;

    explicit CMessageButton(CClient* client);

    using kit::KitWindow::SubclassWindow;
    void SetHandlers(PressHandler press, ReleaseHandler release);
    void LoadImages();
    int GetPreferredWidth() const;
    int GetPreferredHeight() const;

    void SetTalkAllowed(bool allowed);
    bool Toggle(bool onLock);
    void Release(bool keep);
    bool SyncPressedState(bool down, bool onLock);
    void Cancel();
    void ResetState();
    void BeginMouseCapture();
    bool OnDrawItem(const plat::DRAWITEMSTRUCT& item);

    bool IsPressed() const { return m_pressed; }
    bool IsLockHot() const { return m_lockHot; }
    bool IsLatched() const { return m_latched; }
    bool IsTalkAllowed() const { return m_talkAllowed; }
    // Whether a client point lies on the lock strip.
    bool OnLockStrip(plat::POINT client) const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    plat::IAccessible* CreateAccessible() override;
    CClient* GetClient() override { return m_client; }

private:
    // The wanted state of an external press (SyncPressedState): a press that would not change it is refused.
    struct Request {
        bool down;
    };

    bool HandlePress(bool onLock, int source, bool* lockTurnedOff, const Request* request);
    bool PressOnLock(bool gateway, int source, bool& lockTurnedOff, const Request* request);
    bool EndPress(bool onLock, bool plain, bool& lockTurnedOff, const Request* request);
    bool VoxEnabled() const;
    void SetVoxSwitch(bool on, int source);
    void DisableUnlessAllowed();
    void CallRelease();
    void ReleaseOwnCapture();
    void Repaint(bool now = false);
    int LockLeft() const;

    void OnMousePress(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    bool OnMouseMove(plat::POINT point);
    void OnCaptureChanged(plat::HWND capture);
    void OnKeyDown(plat::WPARAM key, plat::LPARAM flags);
    void MoveFocus(bool forward);
    void Paint(plat::HDC target);

    CClient* m_client;
    PressHandler m_press;
    ReleaseHandler m_release;
    CAnimation m_talkImage;
    CAnimation m_lockImage;
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    bool m_talkAllowed = true;
    bool m_pressed = false;
    bool m_lockHot = false;
    bool m_latched = false;
    bool m_voxLock = false;
    plat::POINT m_lastPoint{};
    int m_pressSource = kNoSource;
    bool m_mouseActivation = false;
    bool m_hideFocusCue = false;
};
