#pragma once

#include <map>
#include <mutex>

#include "platform/ui/Messages.h"

// Keeps a dialog's controls anchored while the dialog is resized. Each control's edges follow the parent's near
// edge, its far edge (mode 3) or its centre (mode 1 on either edge of a direction, the control keeping its
// size); positions are always computed from those recorded at registration against the parent's size then.
// Every operation takes the positioner's own lock.
class CControlPositioner {
public:
    static constexpr int kKeepCentred = 1;
    static constexpr int kFollowNear = 2;
    static constexpr int kFollowFar = 3;

    // Records the parent and its client size and registers every child of it; false for none.
    bool Attach(plat::HWND parent);
    // Registers the control where it stands now (replacing an older entry of it), centred horizontally, following
    // the top and kept within the margins.
    void AddControl(plat::HWND control);
    void RemoveControl(plat::HWND control);
    void SetHorizontalAnchor(plat::HWND control, int leftMode, int rightMode);
    void SetVerticalAnchor(plat::HWND control, int topMode, int bottomMode);
    void SetKeepInside(plat::HWND control, bool keepInside);
    // Only the left and right margins take part.
    void SetMargins(int left, int top, int right, int bottom);
    // Where the control goes for a parent client area of that size; false for a control not registered.
    bool GetControlRect(plat::HWND control, int width, int height, plat::RECT& rect);
    // Moves every control for the parent's new client rectangle in one batch; false when not attached or nothing
    // is registered.
    bool Resize(const plat::RECT& client);
    // Takes the parent's present height and the controls' present tops and bottoms as the vertical reference.
    void RefreshVerticalPositions();

private:
    struct Entry {
        plat::HWND control = nullptr;
        int id = 0;
        plat::RECT rect{};
        bool keepInside = false;
        int left = kKeepCentred;
        int right = kKeepCentred;
        int top = kFollowNear;
        int bottom = kFollowNear;
    };

    void Add(plat::HWND control);
    plat::RECT Place(const Entry& entry, int width, int height) const;

    std::recursive_mutex m_lock;
    plat::HWND m_parent = nullptr;
    plat::SIZE m_reference{0, 0};
    plat::RECT m_margins{0, 0, 0, 0};
    std::map<plat::HWND, Entry> m_entries;
};
