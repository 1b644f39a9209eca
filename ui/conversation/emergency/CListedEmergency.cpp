/*
 * Creates the three link controls of one row in the emergency list and stacks them to the right of
 * the space kept for the icon, which the dialog paints itself. The bottom it returns lets the
 * dialog place the next row.
 */
#include "ui/conversation/emergency/CListedEmergency.h"

#include <atomic>
#include <tuple>

#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/emergency/EmergencyDialogParts.h"

namespace {

// The rows' title links take ids from one counter of the process, the first 1400.
plat::UINT NextTitleId() {
    static std::atomic<plat::UINT> counter{1399};
    return ++counter;
}

}  // namespace

CListedEmergency::CListedEmergency(std::shared_ptr<CEmergencyData> emergency) : m_emergency(std::move(emergency)) {}

int CListedEmergency::Create(plat::HWND dialog, const conversation::EmergencyTexts& texts, const Place& place) {
    const int gap = place.gap;
    m_icon = {3 * gap, place.top};
    // With a gap of 5, an icon 32 wide and a client width of 400, the icon spans 15 to 47 and the
    // links start at 57 with a width of 333.
    const int left = gap + place.iconWidth + 4 * gap;
    const int width = place.clientWidth - 2 * gap - left;
    // The links start with no height; PlaceLink gives them one below.
    const plat::RECT start{left, place.top, left + width, place.top};
    m_title.Create(dialog, start, NextTitleId());
    // Adds to the extended style, so that the title stops sending WM_PARENTNOTIFY to the dialog.
    plat::SetWindowLongPtr(m_title.GetHwnd(), plat::GWL_EXSTYLE,
                           plat::GetWindowLongPtr(m_title.GetHwnd(), plat::GWL_EXSTYLE) | plat::WS_EX_NOPARENTNOTIFY);
    m_timeLine.Create(dialog, start);
    m_details.Create(dialog, start);
    conversation::FrameDetails(m_details.GetHwnd(), gap);
    int row = place.top;
    for (auto [link, text, font] :
         {std::tuple{&m_title, &texts.title, place.bold}, std::tuple{&m_timeLine, &texts.timeLine, place.font},
          std::tuple{&m_details, &texts.details, place.font}}) {
        // Font and text must be set before PlaceLink, which asks the link for the height they
        // need.
        link->SetFont(font);
        link->SetText(*text);
        row = conversation::PlaceLink(link->GetHwnd(), left, row, width, 1000) + gap;
    }
    return row;
}
