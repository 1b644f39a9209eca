#pragma once

#include <memory>
#include <string>

#include "client/ClientTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/rows/ContactRowTexts.h"
#include "ui/kit/rows/RowFonts.h"

class CClient;

namespace BUDDY_ {
class CItem;
}

// The contact pickers' row renderer: the look of the contact lists' rows (status icon, name, status line, logo)
// without badges, hover or clicks, in a mode fixed at construction. Loads its own status strips. UI thread.
class CContactDrawingSimple {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    // The zones of a picker row, in the list's client coordinates; an empty rectangle is an absent zone.
    struct Zones {
        plat::RECT icon;
        plat::RECT text;
        plat::RECT logo;
    };

    CContactDrawingSimple(CClient& client, bool compact);

    void SetFonts(plat::HFONT dialogFont, plat::HWND parent);
    void LoadTexts();
    void BuildTexts(const Item& item, bool withMarkers, std::wstring& name, std::wstring& status, CStatusRecord& record,
                    bool& bold) const;
    // The small strip's frame width + 8 in compact mode, else the large strip's + 4.
    int GetRowHeight() const;
    void Layout(const plat::RECT& row, const Item& item, Zones& zones) const;
    void DrawItem(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row, bool selected,
                  bool focused, bool hot, bool live, bool dragImage, plat::HWND list);

private:
    CAnimation& Strip() { return m_compact ? m_small : m_large; }
    const CAnimation& Strip() const { return m_compact ? m_small : m_large; }

    CClient& m_client;
    const bool m_compact;
    CAnimation m_large;
    CAnimation m_small;
    kit::RowFonts m_fonts;
    kit::RowMarkers m_markers;
};
