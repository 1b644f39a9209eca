#pragma once

#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "ui/conversation/emergency/EmergencyTexts.h"
#include "ui/kit/links/CLinkStatic.h"

class CEmergencyData;

// One row of the emergency list: the emergency's icon place and its three links (title, time line, details), made
// at run time in the list dialog and owned by the row. Used on the UI thread.
class CListedEmergency {
public:
    // Where a row goes: its top, the gap of the dialog's layout, the icon's width, the dialog's client width and the
    // fonts of its title and other lines.
    struct Place {
        int top = 0;
        int gap = 0;
        int iconWidth = 0;
        int clientWidth = 0;
        plat::HFONT bold = nullptr;
        plat::HFONT font = nullptr;
    };

    explicit CListedEmergency(std::shared_ptr<CEmergencyData> emergency);

    // Makes the row's links in `dialog`; the bottom of the row.
    int Create(plat::HWND dialog, const conversation::EmergencyTexts& texts, const Place& place);

    const std::shared_ptr<CEmergencyData>& GetEmergency() const { return m_emergency; }
    plat::POINT GetIconPosition() const { return m_icon; }
    bool IsTitle(plat::HWND control) const { return control && control == m_title.GetHwnd(); }
    bool IsDetails(plat::HWND control) const { return control && control == m_details.GetHwnd(); }

private:
    std::shared_ptr<CEmergencyData> m_emergency;
    plat::POINT m_icon{0, 0};
    CLinkStatic m_title;
    CLinkStatic m_timeLine;
    CLinkStatic m_details;
};
