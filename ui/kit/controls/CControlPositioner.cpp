/*
 * Lays out a parent's child controls from a snapshot. Attach records the parent's client size and
 * the children's rectangles, the setters choose how edges react, and Resize applies Place to the
 * entries and moves the windows together. Place works from the snapshot, not from current
 * positions, so the rounding of one resize does not carry into the next. The snapshot and
 * m_reference belong together: a rectangle means something only against the parent size it was
 * taken at.
 */
#include "ui/kit/controls/CControlPositioner.h"

#include <algorithm>

#include "platform/ui/DeferWindowPos.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"

using namespace plat;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// The control's window rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates; the count of 2 converts the rectangle's two
    // corners.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// One direction: a centred control moves by half the change (toward zero), else each edge follows its side.
void Anchor(LONG& nearEdge, LONG& farEdge, int nearMode, int farMode, int change) {
    if (nearMode == CControlPositioner::kKeepCentred || farMode == CControlPositioner::kKeepCentred) {
        nearEdge += change / 2;
        farEdge += change / 2;
        return;
    }
    // With edges 100 and 200 and a change of 60, near and far give 100 to 260 (stretched), far and
    // far give 160 to 260 (moved), and centring gives 130 to 230.
    nearEdge += nearMode == CControlPositioner::kFollowFar ? change : 0;
    farEdge += farMode == CControlPositioner::kFollowFar ? change : 0;
}

}  // namespace

bool CControlPositioner::Attach(HWND parent) {
    const Lock lock(m_lock);
    if (!parent) {
        return false;
    }
    RECT client{};
    GetClientRect(parent, &client);
    m_parent = parent;
    m_reference = {client.right - client.left, client.bottom - client.top};
    // Attaching again forgets the earlier entries together with their anchors.
    m_entries.clear();
    // Walks the direct children; windows nested inside them are not registered.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Add(child);
    }
    return true;
}

void CControlPositioner::AddControl(HWND control) {
    const Lock lock(m_lock);
    Add(control);
}

// Expects the caller to hold the lock. The rectangle is measured now but later compared with
// m_reference, so a control should be added while the parent still has its recorded size. Adding a
// control again also resets its anchors to the defaults.
void CControlPositioner::Add(HWND control) {
    if (!control) {
        return;
    }
    Entry entry;
    entry.control = control;
    entry.id = GetDlgCtrlID(control);
    entry.rect = PlaceInParent(control);
    entry.keepInside = true;
    m_entries[control] = entry;
}

void CControlPositioner::RemoveControl(HWND control) {
    const Lock lock(m_lock);
    m_entries.erase(control);
}

void CControlPositioner::SetHorizontalAnchor(HWND control, int leftMode, int rightMode) {
    const Lock lock(m_lock);
    // A control that is not registered is ignored. The modes take effect at the next Place;
    // nothing moves here.
    if (const auto found = m_entries.find(control); found != m_entries.end()) {
        found->second.left = leftMode;
        found->second.right = rightMode;
    }
}

void CControlPositioner::SetVerticalAnchor(HWND control, int topMode, int bottomMode) {
    const Lock lock(m_lock);
    if (const auto found = m_entries.find(control); found != m_entries.end()) {
        found->second.top = topMode;
        found->second.bottom = bottomMode;
    }
}

void CControlPositioner::SetKeepInside(HWND control, bool keepInside) {
    const Lock lock(m_lock);
    if (const auto found = m_entries.find(control); found != m_entries.end()) {
        found->second.keepInside = keepInside;
    }
}

void CControlPositioner::SetMargins(int left, int top, int right, int bottom) {
    const Lock lock(m_lock);
    m_margins = {left, top, right, bottom};
}

RECT CControlPositioner::Place(const Entry& entry, int width, int height) const {
    RECT rect = entry.rect;
    Anchor(rect.left, rect.right, entry.left, entry.right, width - m_reference.cx);
    Anchor(rect.top, rect.bottom, entry.top, entry.bottom, height - m_reference.cy);
    if (entry.keepInside) {
        // Pushes the control in from the left, then from the right, keeping its width.
        if (rect.left < m_margins.left) {
            rect.right += m_margins.left - rect.left;
            rect.left = m_margins.left;
        }
        if (rect.right > width - m_margins.right) {
            rect.left -= rect.right - (width - m_margins.right);
            rect.right = width - m_margins.right;
        }
        // A control wider than the room ends up narrowed. With width 100, margins of 10 and edges
        // 0 and 120, the steps give 10 to 130, then -30 to 90, and finally 10 to 90.
        rect.left = std::max(rect.left, m_margins.left);
    }
    return rect;
}

bool CControlPositioner::GetControlRect(HWND control, int width, int height, RECT& rect) {
    const Lock lock(m_lock);
    const auto found = m_entries.find(control);
    if (found == m_entries.end()) {
        return false;
    }
    rect = Place(found->second, width, height);
    return true;
}

bool CControlPositioner::Resize(const RECT& client) {
    const Lock lock(m_lock);
    if (!m_parent || m_entries.empty()) {
        return false;
    }
    HDWP batch = BeginDeferWindowPos(static_cast<int>(m_entries.size()));
    if (!batch) {
        // True says that there was something to lay out, not that the windows moved.
        return true;
    }
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
    for (const auto& [control, entry] : m_entries) {
        const RECT rect = Place(entry, client.right - client.left, client.bottom - client.top);
        // The batch handle may change with each call, so the returned one must replace it. On null
        // the batch is abandoned and must not be passed to EndDeferWindowPos.
        batch = DeferWindowPos(batch, control, nullptr, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, kFlags);
        if (!batch) {
            return true;
        }
    }
    // Moving the windows sends them messages while the lock is held. A handler on this thread may
    // call back in, as the mutex is recursive and the loop over m_entries is over.
    EndDeferWindowPos(batch);
    return true;
}

void CControlPositioner::RefreshVerticalPositions() {
    const Lock lock(m_lock);
    if (!IsWindow(m_parent)) {
        return;
    }
    RECT client{};
    GetClientRect(m_parent, &client);
    // Height and control positions are taken together, so a resize to this same height leaves the
    // controls where they now stand. Width, left and right keep their older reference.
    m_reference.cy = client.bottom - client.top;
    for (auto& [control, entry] : m_entries) {
        const RECT now = PlaceInParent(control);
        entry.rect.top = now.top;
        entry.rect.bottom = now.bottom;
    }
}
