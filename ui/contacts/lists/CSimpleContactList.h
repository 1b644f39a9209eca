#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/controls/CHostedListView.h"

class CContactsCb;

namespace THEMES::OFFSCREEN {
class CMemorySurface;
}

namespace contactsui {
struct DragRow;
}

// The list control of the contact-list tabs: the hosted list view with a contact list's mouse and keys. Clicks on
// a row's zones go to the host first; a left button held on a row for 450 ms starts a hold (push-to-talk in the
// contacts tab) that the release, or a capture lost for 200 ms, ends; the wheel moves the selection one row per
// notch; Enter, Right, Esc and Backspace go to the host. It has no rows of its own: everything about them is the
// host's (CContactsCb), which the owner sets with the row height and its busy flag. The selected rows near a grab
// point are dragged as a fading picture under the cursor, onto a row or, to reorder, to an insert mark; the drop,
// Esc or a capture lost ends the drag, which stays inside the program. Used on the UI thread.
class CSimpleContactList : public CHostedListView {
public:
    class CDragWnd;

    static constexpr plat::UINT kStartHold = plat::WM_USER + 66;
    static constexpr plat::UINT_PTR kHoldTimer = 16;
    static constexpr plat::UINT_PTR kCaptureLossTimer = 17;
    static constexpr plat::UINT kHoldMs = 450;
    static constexpr plat::UINT kCaptureLossMs = 200;

    // `section` names the language section of the list's accessible texts ("contacts", "favs", "recents").
    CSimpleContactList(CClient* client, std::string section);
    ~CSimpleContactList() override;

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
    // Starts dragging the selected rows grabbed at the client point; false when none near it may be dragged.
    bool BeginDrag(plat::POINT point);
    bool IsDragging() const { return m_drag != nullptr; }
    // The drop-highlight row while a drag onto rows runs, else -1.
    int GetDropTarget() const { return m_drag ? m_dropTarget : -1; }
    // The drag's window while one runs, else null.
    plat::HWND GetDragWindow() const;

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

    // Dragging (SimpleContactListDrag.cpp).
    std::vector<contactsui::DragRow> DraggableRows() const;
    std::shared_ptr<THEMES::OFFSCREEN::CMemorySurface> PaintDragPicture(const std::vector<contactsui::DragRow>& rows,
                                                                        const plat::RECT& area);
    void OnDragMove(plat::POINT client);
    void ScrollNearEdge(plat::POINT client);
    void SetDropTarget(int row);
    void SetInsertMark(int row, bool after);
    void EndDrag(bool drop, plat::POINT client);
    int CursorId() const;

    CContactsCb* m_callbacks = nullptr;
    const bool* m_busy = nullptr;
    int m_pressed = -1;
    bool m_tracking = false;
    bool m_holding = false;
    bool m_holdPending = false;
    bool m_captureLost = false;
    std::unique_ptr<CDragWnd> m_drag;
    int m_dropTarget = -1;
    bool m_dropRefused = false;
};
