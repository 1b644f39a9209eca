#pragma once

#include <memory>
#include <string>

#include "platform/toolkit/window/CWindow.h"
#include "ui/conversation/emergency/EmergencyTexts.h"

class CAnimation;
class CClient;
class CEmergencyData;

namespace LNG {
class CSection;
}

// What the two emergency dialogs share: their icon, their texts and the placing of the links of one emergency.
namespace conversation {

// The red warning triangle of the status-icon strip.
inline constexpr int kEmergencyIconIndex = 23;

// The built-in status-icon strip (without the branding's), into `strip`.
void LoadEmergencyIcons(CAnimation& strip);
// The control's rectangle in the dialog's client coordinates.
plat::RECT ClientRectOf(plat::HWND control, plat::HWND dialog);
// Moves the link control to (x, y) at `width`, as high as its text needs within `bound`; its bottom.
int PlaceLink(plat::CWindow link, int x, int y, int width, int bound);
// As PlaceLink, but only as wide as its text needs within `width`.
int PlaceFittedLink(plat::CWindow link, int x, int y, int width, int bound);
// The details' look: margins of 2 × gap, a frame and the text centred vertically.
void FrameDetails(plat::CWindow link, int gap);
// Opens the map link of the record's location; nothing without one.
void OpenMapLink(CClient* client, const CEmergencyData& emergency);

// The dialogs' texts from the language: "inc_emerg" of the alert, "emerg_list" of the list, with their built-in
// English; and the texts of one emergency.
class EmergencyDialogTexts {
public:
    explicit EmergencyDialogTexts(CClient* client);

    std::wstring Alert(const char* key) const;
    std::wstring List(const char* key) const;
    EmergencyTexts Of(const CEmergencyData& emergency) const;

private:
    CClient* m_client;
    std::shared_ptr<LNG::CSection> m_alert;
    std::shared_ptr<LNG::CSection> m_list;
};

}  // namespace conversation
