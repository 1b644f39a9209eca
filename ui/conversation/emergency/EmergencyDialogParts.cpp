/*
 * Gives the emergency dialogs their shared texts, icon strip and link placing. The placing
 * functions talk to the link controls by messages and return the bottom edge, so a caller can feed
 * each result into the next row. EmergencyDialogTexts looks up the language sections once, then
 * gathers clock, contacts, wording and map service from the client for MakeEmergencyTexts. A null
 * client is allowed throughout and leads to empty wording, no contacts and default objects.
 */
#include "ui/conversation/emergency/EmergencyDialogParts.h"

#include "app/controller/CEmergencyData.h"
#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/OpenUrl.h"
#include "history/CLocationHistoryItem.h"
#include "platform/gdi/Colour.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/links/CLinkStatic.h"

namespace conversation {
namespace {

// A missing section gives an empty text, on which the dialogs keep their present caption and
// button texts.
std::wstring TextOf(const std::shared_ptr<LNG::CSection>& section, const char* key) {
    return section ? section->GetText(key) : std::wstring();
}

std::wstring MapService(CClient* client) {
    const auto customization = client ? client->GetCustomization() : nullptr;
    // Without a client or its customization, a default-constructed one supplies the address.
    return customization ? customization->GetMapUrl() : CCustomization().GetMapUrl();
}

// Moves the link to (x, y), `shown` wide and as high as its text needs laid out at `width` within `bound`; its bottom.
int MoveLink(plat::CWindow link, int x, int y, int width, int shown, int bound) {
    const int height = static_cast<int>(link.SendMessage(LSM_CALCHEIGHT, width, bound));
    link.MoveWindow(x, y, shown, height);
    return y + height;
}

}  // namespace

void LoadEmergencyIcons(CAnimation& strip) {
    strip.SetBitmap(CCustomization().LoadBuddyLargeImage(plat::GetSysColor(plat::COLOR_BTNFACE)));
}

plat::RECT ClientRectOf(plat::HWND control, plat::HWND dialog) {
    plat::RECT rect;
    plat::GetWindowRect(control, &rect);
    // GetWindowRect answers in screen coordinates, so both corners are converted to the dialog's
    // client area.
    plat::POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    plat::ScreenToClient(dialog, &corners[0]);
    plat::ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int PlaceLink(plat::CWindow link, int x, int y, int width, int bound) {
    return MoveLink(link, x, y, width, width, bound);
}

int PlaceFittedLink(plat::CWindow link, int x, int y, int width, int bound) {
    return MoveLink(link, x, y, width, static_cast<int>(link.SendMessage(LSM_CALCWIDTH, width, bound)), bound);
}

void FrameDetails(plat::CWindow link, int gap) {
    // Must run before the link is measured; a gap of 5 gives margins of 10.
    link.SendMessage(LSM_SETMARGINS, 2 * gap, 2 * gap);
    link.SendMessage(LSM_SETBORDER, 1, 0);
    link.SendMessage(LSM_SETVALIGN, 0, kit::kAlignMiddle);
}

void OpenMapLink(CClient* client, const CEmergencyData& emergency) {
    if (const auto location = emergency.GetLocation()) {
        OpenUrl(location->GetMapLink(MapService(client)));
    }
}

// The plain client pointer is kept for Of, so the client must outlive this object; the sections
// are held as shared pointers.
EmergencyDialogTexts::EmergencyDialogTexts(CClient* client) : m_client(client) {
    const auto language = client ? client->GetLanguage() : nullptr;
    m_alert = language ? language->GetSection("inc_emerg") : nullptr;
    m_list = language ? language->GetSection("emerg_list") : nullptr;
}

std::wstring EmergencyDialogTexts::Alert(const char* key) const {
    return TextOf(m_alert, key);
}

std::wstring EmergencyDialogTexts::List(const char* key) const {
    return TextOf(m_list, key);
}

EmergencyTexts EmergencyDialogTexts::Of(const CEmergencyData& emergency) const {
    // Filled by position, so the keys must stay in the order of EmergencyWording's fields.
    const EmergencyWording wording{Alert("no_ts"), Alert("no_loc"), Alert("strt")};
    // Stands in when there is no clock. It is passed on by reference and lives until the call
    // below has returned.
    const CucooClock fallback;
    const CucooClock* clock = m_client ? m_client->GetClock() : nullptr;
    // Keeps hold of the contact list while its plain pointer is in use below.
    const auto contacts = m_client ? m_client->GetBuddyList() : nullptr;
    return MakeEmergencyTexts(emergency, contacts.get(), clock ? *clock : fallback, wording, MapService(m_client));
}

}  // namespace conversation
