#pragma once

#include <string>

#include "ui/kit/controls/CHostedListView.h"

class CContactsCb;

// The list control of the contact-list tabs: the hosted list view with a contact list's mouse and keys. Clicks on
// a row's zones go to the host first; a left button held on a row for 450 ms starts a hold (push-to-talk in the
// contacts tab) that the release, or a capture lost for 200 ms, ends; the wheel moves the selection one row per
// notch; Enter, Right, Esc and Backspace go to the host. It has no rows of its own: everything about them is the
// host's (CContactsCb), which the owner sets with the row height and its busy flag. Used on the UI thread.
class CSimpleContactList : public CHostedListView {
public:
    static constexpr plat::UINT kStartHold = plat::WM_USER + 66;
    static constexpr plat::UINT_PTR kHoldTimer = 16;
    static constexpr plat::UINT_PTR kCaptureLossTimer = 17;
    static constexpr plat::UINT kHoldMs = 450;
    static constexpr plat::UINT kCaptureLossMs = 200;

    // `section` names the language section of the list's accessible texts ("contacts", "favs", "recents").
    CSimpleContactList(CClient* client, std::string section);

    void SetCallbacks(CContactsCb* callbacks) { m_callbacks = callbacks; }
    // While the flag is set the list shows the wait cursor.
    void SetBusyFlag(const bool* busy) { m_busy = busy; }
    // Takes the capture back while a hold waits for it (the list view's own drag detection took it).
    void Recapture();
    // Ends a pending or active hold; true when an active one ended.
    bool StopHold();
    // The end of a press (also the owner's NM_CLICK); true when it ended a hold.
    bool OnButtonUp();
    bool IsHolding() const { return m_holding; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnButtonDown(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    plat::LRESULT OnDoubleClick(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void OnTimer(plat::UINT_PTR id);
    void OnCaptureChanged(plat::HWND taker);
    void OnMouseMove(plat::LPARAM lParam);
    void OnMouseLeave();
    void OnWheel(plat::WPARAM wParam);
    bool OnKeyDown(plat::WPARAM key);
    void OnSetFocus();
    void OnContextMenu(plat::LPARAM lParam);
    bool ShowRowMenu(plat::LPARAM lParam);
    void SelectAndFocus(int row);
    int RowAt(plat::POINT client) const;
    int FocusedRow() const;

    CContactsCb* m_callbacks = nullptr;
    const bool* m_busy = nullptr;
    int m_pressed = -1;
    bool m_tracking = false;
    bool m_holding = false;
    bool m_holdPending = false;
    bool m_captureLost = false;
};
