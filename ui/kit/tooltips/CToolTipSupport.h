#pragma once

#include <string>

#include "ui/kit/tooltips/CToolTipManager.h"

// The tooltip control of a window, as a base its window class mixes in: the class makes the control once its
// window exists, adds rectangle tools and chains its message map here (`Map::Chain<CToolTipSupport>()`), which
// relays the mouse messages to the control without handling them.
class CToolTipSupport {
public:
    explicit CToolTipSupport(CLogger* logger = nullptr) : m_toolTips(logger) {}

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId);

protected:
    // Makes the control for `owner` when it does not exist yet.
    bool CreateToolTips(plat::HWND owner);
    void RemoveToolTips(plat::HWND window);
    bool AddToolTip(plat::HWND window, plat::UINT id, const plat::RECT& rect, const std::wstring& text);
    CToolTipManager& ToolTips() { return m_toolTips; }

private:
    CToolTipManager m_toolTips;
};
