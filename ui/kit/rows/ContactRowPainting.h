#pragma once

#include <memory>
#include <string>

#include "client/ClientTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

class CAnimation;
class CClient;

namespace BUDDY_ {
class CItem;
}

namespace kit {

class RowFonts;

// The parts every contact row paints, the full rows of the contact lists and the pickers' reduced ones alike. Texts
// of other users are drawn with prefixes off and control characters as blanks. UI thread.

// The status icon's frame in a strip of `frames`: the display status, a connected channel for -1, frame 9 for a
// disconnected group at status 0; a frame past the strip is 1.
int ContactStatusFrame(const std::shared_ptr<BUDDY_::CItem>& item, int frames);
// The row's ground: highlighted when selected or hot in a live list, the window's colour for other live rows, the
// dialog's for rows of a list nobody works in; a drag picture is first filled with the window's colour. Sets the
// text colour to match.
void PaintRowBackground(plat::HDC dc, const plat::RECT& row, bool selected, bool hot, bool live, bool dragImage,
                        const RowFonts& fonts);
// The status icon at `icon`, with the device's frame over it for a contact that tells its device.
void PaintStatusIcon(plat::HDC dc, CAnimation& strip, const std::shared_ptr<BUDDY_::CItem>& item,
                     const CStatusRecord& record, const plat::RECT& icon);
// The company logo of a cross-network contact, or the own company's for a shared channel, from the picture cache;
// nothing when the cache does not hold it.
void PaintRowLogo(CClient& client, plat::HDC dc, const std::shared_ptr<BUDDY_::CItem>& item, const plat::RECT& zone);
// The name, and the status line after it (compact) or below it; the status line only while more than 10 px are left
// for it, in grey when `grey`.
void PaintRowTexts(plat::HDC dc, const plat::RECT& text, const std::wstring& name, const std::wstring& status,
                   bool bold, bool grey, bool compact, const RowFonts& fonts);
// The number of unread messages in white over the new-messages badge's zone, in the small font.
void PaintNewMessagesCount(plat::HDC dc, const plat::RECT& zone, int count, const RowFonts& fonts);
// The text with every control character as a blank: the text layout would show them as boxes.
std::wstring PrintableText(std::wstring text);
// The focus rectangle, unless the list hides focus cues.
void PaintRowFocus(plat::HDC dc, plat::HWND list, const plat::RECT& row, bool focused, bool live, bool dragImage);

// Selects the regular font and transparent text for a row's painting, and restores the DC after it.
class RowDcState {
public:
    RowDcState(plat::HDC dc, const RowFonts& fonts);
    ~RowDcState();
    RowDcState(const RowDcState&) = delete;
    RowDcState& operator=(const RowDcState&) = delete;

private:
    plat::HDC m_dc;
    plat::HFONT m_font;
    int m_mode;
    plat::COLORREF m_colour;
};

}  // namespace kit
