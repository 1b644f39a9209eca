/*
 * Wraps the TTM_ messages of a tooltip control. A tool is registered with AddTool and later found
 * again by the window and id in its TOOLINFO, so later calls must pass the same pair.
 */
#pragma once

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A tooltip control ("tooltips_class32").
template <class TBase = CWindow>
class CToolTipCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return TOOLTIPS_CLASS; }

    bool AddTool(const TOOLINFO* tool) const {
        return this->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(tool)) != 0;
    }
    void DelTool(const TOOLINFO* tool) const { this->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(tool)); }
    void SetToolRect(const TOOLINFO* tool) const {
        this->SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(tool));
    }
    void UpdateTipText(const TOOLINFO* tool) const {
        this->SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(tool));
    }
    int GetToolCount() const { return static_cast<int>(this->SendMessage(TTM_GETTOOLCOUNT)); }
    void RelayEvent(MSG* msg) const { this->SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    void Activate(bool active) const { this->SendMessage(TTM_ACTIVATE, active); }
    // Shows or hides a tracking tip, which stays where TrackPosition puts it instead of following
    // the hover timing.
    void TrackActivate(const TOOLINFO* tool, bool active) const {
        this->SendMessage(TTM_TRACKACTIVATE, active, reinterpret_cast<LPARAM>(tool));
    }
    // The screen coordinates travel as two 16-bit words in one LPARAM.
    void TrackPosition(int x, int y) const { this->SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(x, y)); }
    void SetDelayTime(WPARAM kind, int milliseconds) const {
        // Only the low word carries the time, so it must fit 16 bits: 70000 would arrive as 4464.
        this->SendMessage(TTM_SETDELAYTIME, kind, MAKELPARAM(milliseconds, 0));
    }
    // Returns the earlier width. Setting a width lets long tips wrap onto several lines; -1 allows
    // any width.
    int SetMaxTipWidth(int width) const { return static_cast<int>(this->SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    void Pop() const { this->SendMessage(TTM_POP); }
};
using CToolTipCtrl = CToolTipCtrlT<CWindow>;

}  // namespace plat
