/*
 * Draws contact rows with a status icon, name and status text, and a logo for some buddies, in a
 * compact or a large form. The constructor loads the icon strips and marker texts; SetFonts
 * supplies the fonts that DrawItem paints with. For each row DrawItem has Layout divide the
 * rectangle into zones, then passes these to the shared kit painting functions, from the
 * background up to the focus. m_compact decides sizes and margins throughout.
 */
#include "ui/kit/rows/CContactDrawingSimple.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "foundation/CCustomization.h"
#include "ui/kit/rows/ContactRowPainting.h"

CContactDrawingSimple::CContactDrawingSimple(CClient& client, bool compact) : m_client(client), m_compact(compact) {
    // Without a customization both strips stay without a bitmap, and Layout falls back on a fixed
    // icon height.
    if (const auto customization = m_client.GetCustomization()) {
        m_large.SetBitmap(customization->LoadBuddyLargeImage(plat::CLR_NONE));
        m_small.SetBitmap(customization->LoadBuddySmallImage(plat::CLR_NONE));
    }
    LoadTexts();
}

void CContactDrawingSimple::SetFonts(plat::HFONT dialogFont, plat::HWND parent) {
    const auto customization = m_client.GetCustomization();
    m_fonts.Set(dialogFont, parent, customization && customization->IsHighDpi());
}

void CContactDrawingSimple::LoadTexts() {
    // The markers are kept until the next call, so a change in their texts shows only after
    // loading them again.
    m_markers = kit::LoadRowMarkers(m_client);
}

void CContactDrawingSimple::BuildTexts(const Item& item, bool withMarkers, std::wstring& name, std::wstring& status,
                                       CStatusRecord& record, bool& bold) const {
    kit::ContactRowTexts texts = kit::BuildContactRowTexts(m_client, item, withMarkers ? &m_markers : nullptr);
    name = std::move(texts.name);
    status = std::move(texts.status);
    record = texts.record;
    bold = texts.bold;
}

int CContactDrawingSimple::GetRowHeight() const {
    // The height follows from the frame's width: 16 gives a compact row of 24, 32 a large row of
    // 36.
    return m_compact ? m_small.GetFrameWidth() + 8 : m_large.GetFrameWidth() + 4;
}

// The icon and text as the contact lists lay them out; the logo is the only zone taken from the text's end.
void CContactDrawingSimple::Layout(const plat::RECT& row, const Item& item, Zones& zones) const {
    zones = Zones{};
    const CAnimation& strip = Strip();
    const int iconWidth = std::max(strip.GetFrameWidth(), 0);
    const int iconHeight = strip.GetFrameHeight() >= 1 ? strip.GetFrameHeight() : (m_compact ? 16 : 32);
    const int margin = m_compact ? 4 : 2;
    // In a large row 36 high with an icon of 32 by 32, the offset is 2. With the row from 0 to
    // 200, the icon runs from 4 to 36 and the text from 40 to 196.
    const int offset = (row.bottom - row.top - iconHeight) / 2;
    zones.icon = {row.left + 4, row.top + offset, row.left + 4 + iconWidth, row.top + offset + iconHeight};
    zones.text = {row.left + iconWidth + 8, row.top + margin, row.right - 4, row.bottom - margin};
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (buddy && (buddy->GetCrosslink() || buddy->IsShared())) {
        // In that row the logo takes 164 to 196 and the text then ends at 160. Without a logo the
        // zone stays empty, which is how DrawItem knows to skip it.
        zones.logo = {zones.text.right - iconWidth, zones.icon.top, zones.text.right, zones.icon.bottom};
        zones.text.right = zones.logo.left - 4;
    }
}

void CContactDrawingSimple::DrawItem(const Item& item, const Item& /*shownChannel*/, plat::HDC dc,
                                     const plat::RECT& row, bool selected, bool focused, bool hot, bool live,
                                     bool dragImage, plat::HWND list) {
    if (!dc || !item) {
        return;
    }
    {
        // The block ends the life of state before PaintRowFocus runs, so the focus is drawn after
        // its destructor.
        const kit::RowDcState state(dc, m_fonts);
        Zones zones;
        Layout(row, item, zones);
        kit::PaintRowBackground(dc, row, selected, hot, live, dragImage, m_fonts);
        const kit::ContactRowTexts texts = kit::BuildContactRowTexts(m_client, item, nullptr);
        kit::PaintStatusIcon(dc, Strip(), item, texts.record, zones.icon);
        if (zones.logo.right > zones.logo.left) {
            kit::PaintRowLogo(m_client, dc, item, zones.logo);
        }
        kit::PaintRowTexts(dc, zones.text, texts.name, texts.status, texts.bold, live && !selected && !hot, m_compact,
                           m_fonts);
    }
    kit::PaintRowFocus(dc, list, row, focused, live, dragImage);
}
