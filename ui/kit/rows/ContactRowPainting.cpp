/*
 * Paints the pieces of one contact row onto a device context: ground, status icon, logo, name with
 * status line, unread count and focus frame. The painters share no state but the DC:
 * PaintRowBackground leaves behind the text colour that PaintRowTexts writes in, so the ground has
 * to come first. A RowDcState object held around the calls puts font, background mode and text
 * colour back. Fonts and ground brush are borrowed from RowFonts and pictures from the client's
 * image cache; no data is kept between rows.
 */
#include "ui/kit/rows/ContactRowPainting.h"

#include <algorithm>
#include <cwctype>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CCachedImage.h"
#include "contacts/CGroup.h"
#include "contacts/CImageCache.h"
#include "contacts/CrosslinkInfo.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/rows/RowFonts.h"

namespace kit {

namespace {

// Measuring and drawing share these flags; with different ones the measured width would not match
// what is drawn. DT_NOPREFIX keeps an ampersand in a name as a plain character.
constexpr plat::UINT kTextFormat = plat::DT_NOPREFIX | plat::DT_EXPANDTABS | plat::DT_SINGLELINE;
constexpr plat::BYTE kOpaque = 255;

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

}  // namespace

int ContactStatusFrame(const std::shared_ptr<BUDDY_::CItem>& item, int frames) {
    int frame = item->GetStatus();
    if (frame == -1) {
        frame = 6;
    }
    // Tested after the -1 case, so a disconnected group at status 0 gets 9 whatever its display
    // status was. In a strip of 8 frames that 9 is then out of range and becomes 1.
    const auto group = std::dynamic_pointer_cast<BUDDY_::CGroup>(item);
    if (group && !group->IsConnected() && group->GetStatusCode() == 0) {
        frame = 9;
    }
    return frame >= frames ? 1 : frame;
}

void PaintRowBackground(plat::HDC dc, const plat::RECT& row, bool selected, bool hot, bool live, bool dragImage,
                        const RowFonts& fonts) {
    if (dragImage) {
        plat::FillRect(dc, &row, plat::GetSysColorBrush(plat::COLOR_WINDOW));
    }
    if (selected || hot) {
        plat::FillRect(dc, &row, live ? plat::GetSysColorBrush(plat::COLOR_HIGHLIGHT) : fonts.Background());
        // The colour stays in the DC for the texts painted next. A selected row in a list that is
        // not live keeps the ordinary button text colour, since its ground is the dialog's.
        plat::SetTextColor(dc, plat::GetSysColor(live ? plat::COLOR_HIGHLIGHTTEXT : plat::COLOR_BTNTEXT));
        return;
    }
    plat::FillRect(dc, &row, live ? plat::GetSysColorBrush(plat::COLOR_WINDOW) : fonts.Background());
    plat::SetTextColor(dc, plat::GetSysColor(plat::COLOR_BTNTEXT));
}

// Codes 0, 6 and 7 (offline and the channel states) have no device to show.
void PaintStatusIcon(plat::HDC dc, CAnimation& strip, const std::shared_ptr<BUDDY_::CItem>& item,
                     const CStatusRecord& record, const plat::RECT& icon) {
    strip.DrawFrame(dc, ContactStatusFrame(item, strip.GetFrameCount()), icon.left, icon.top, kOpaque);
    // The device picture comes from the same strip and lands on the same origin, so it must be
    // drawn second to lie over the status. A negative image number means no device.
    if (record.code != 0 && record.code != 6 && record.code != 7 && item->GetDeviceImage() >= 0) {
        strip.DrawFrame(dc, item->GetDeviceImage(), icon.left, icon.top, kOpaque);
    }
}

// The cache decoded the picture with the layer's decoders; the key is the MD5 of the lower-cased address.
void PaintRowLogo(CClient& client, plat::HDC dc, const std::shared_ptr<BUDDY_::CItem>& item, const plat::RECT& zone) {
    std::wstring address;
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    // A crosslink decides first, even if its logo address is empty; the own company's logo is
    // looked up only for a shared buddy without a link. Other items leave the address empty and
    // draw no logo.
    if (const auto link = buddy ? buddy->GetCrosslink() : nullptr) {
        address = link->companyLogo;
    } else if (buddy && buddy->IsShared()) {
        const auto list = client.GetBuddyList();
        address = list ? list->GetCompanyLogo() : std::wstring();
    }
    address = Lower(address);
    const auto cache = client.GetImageCache();
    if (address.empty() || !cache) {
        return;
    }
    // The digest is taken over the UTF-16LE bytes, not over UTF-8. Changing the encoding or
    // skipping the lower-casing gives another key, and the cache lookup misses.
    const std::string bytes = foundation::WideToUtf16LeBytes(address);
    if (const auto picture = cache->Get(Md5Hex(bytes.data(), bytes.size()))) {
        picture->GetImage().Draw(dc, zone.left, zone.top, zone.right - zone.left, zone.bottom - zone.top, kOpaque);
    }
}

void PaintRowTexts(plat::HDC dc, const plat::RECT& text, const std::wstring& name, const std::wstring& status,
                   bool bold, bool grey, bool compact, const RowFonts& fonts) {
    // Selected before measuring, because the bold name is wider and the compact status line starts
    // where the measured name ends.
    if (bold && fonts.Bold()) {
        plat::SelectFont(dc, fonts.Bold());
    }
    const std::wstring shown = PrintableText(name);
    plat::RECT measured{0, 0, 0, 0};
    plat::DrawText(dc, shown, &measured, plat::DT_CALCRECT | kTextFormat);
    const int height = measured.bottom - measured.top;
    const int width = measured.right - measured.left;
    // Half a line rounded up, so that 2 halves make the compact block and 4 the two-line block.
    // With a 15 px line, half is 8; in a 40 px zone the two-line block starts at (40 - 32) / 2 =
    // 4, the compact one at (40 - 16) / 2 = 12.
    const int half = (height + 1) / 2;
    const int top = text.top + (text.bottom - text.top - (compact ? 2 : 4) * half) / 2;
    plat::RECT nameRect{text.left, top, text.right, top + height};
    plat::RECT statusRect = compact ? plat::RECT{text.left + width, top, text.right, top + height}
                                    : plat::RECT{text.left, top + height, text.right, top + 2 * height};
    // Measured with its trailing blank, drawn without it.
    const std::wstring shownName = shown.empty() ? shown : shown.substr(0, shown.size() - 1);
    plat::DrawText(dc, shownName, &nameRect, plat::DT_END_ELLIPSIS | plat::DT_NOCLIP | kTextFormat);
    if (fonts.Regular()) {
        plat::SelectFont(dc, fonts.Regular());
    }
    // In compact mode this depends on the name: in a zone from 0 to 100, a name 89 px wide leaves
    // room for the status and one of 90 does not. In the two-line layout only the zone's own width
    // counts.
    if (statusRect.left >= text.right - 10) {
        return;
    }
    // Set after the name is drawn, so only the status line turns grey. The colour is not put back
    // here.
    if (grey) {
        plat::SetTextColor(dc, plat::GetSysColor(plat::COLOR_GRAYTEXT));
    }
    plat::DrawText(dc, PrintableText(status), &statusRect, plat::DT_END_ELLIPSIS | plat::DT_NOCLIP | kTextFormat);
}

void PaintNewMessagesCount(plat::HDC dc, const plat::RECT& zone, int count, const RowFonts& fonts) {
    const plat::HFONT previous = fonts.Small() ? plat::SelectFont(dc, fonts.Small()) : nullptr;
    const plat::COLORREF colour = plat::SetTextColor(dc, plat::RGB(255, 255, 255));
    // DrawText takes a rectangle it may change, so it gets a copy of the zone.
    plat::RECT shown = zone;
    plat::DrawText(dc, std::to_wstring(count), &shown, plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_CENTER);
    plat::SetTextColor(dc, colour);
    if (previous) {
        plat::SelectFont(dc, previous);
    }
}

std::wstring PrintableText(std::wstring text) {
    // Replaces one for one, so the length stays the same and the trailing blank that PaintRowTexts
    // cuts off is still the last character. Tabs and line breaks become blanks too.
    std::replace_if(
        text.begin(), text.end(), [](wchar_t c) { return c < 0x20; }, L' ');
    return text;
}

void PaintRowFocus(plat::HDC dc, plat::HWND list, const plat::RECT& row, bool focused, bool live, bool dragImage) {
    // Without a list window there is no one to ask, and the cues count as visible.
    const bool cuesHidden = list && (plat::SendMessage(list, plat::WM_QUERYUISTATE, 0, 0) & plat::UISF_HIDEFOCUS) != 0;
    if (focused && live && !dragImage && !cuesHidden) {
        // DrawFocusRect inverts pixels, so a second call on the same row would erase the
        // rectangle; the ground must be repainted in between.
        plat::DrawFocusRect(dc, &row);
    }
}

// SelectFont and SetBkMode return the former values while setting the new ones. The text colour is
// only read, since the row's painters change it later.
RowDcState::RowDcState(plat::HDC dc, const RowFonts& fonts)
    : m_dc(dc),
      m_font(fonts.Regular() ? plat::SelectFont(dc, fonts.Regular()) : nullptr),
      m_mode(plat::SetBkMode(dc, plat::TRANSPARENT)),
      m_colour(plat::GetTextColor(dc)) {}

RowDcState::~RowDcState() {
    if (m_font) {
        plat::SelectFont(m_dc, m_font);
    }
    plat::SetBkMode(m_dc, m_mode);
    plat::SetTextColor(m_dc, m_colour);
}

}  // namespace kit
