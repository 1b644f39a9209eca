/*
 * Paints the owner-drawn rows of the history list and answers the list's notifications and the
 * questions of screen readers. OnDrawItem sorts the draw requests by control and hands list rows
 * to DrawRow, which fills the ground, has the row laid out and then draws icons, texts and focus.
 * RowMetrics feeds the same layout function in painting and in the click test, so both must go on
 * using it. DisplayText and TimeText likewise serve the painted row and the accessible text.
 */
#include <algorithm>

#include "client/CClient.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryItemImage.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/controls/CODButton.h"
#include "ui/kit/drawing/CHistoryImageCache.h"
#include "ui/kit/drawing/FramedThumbnail.h"
#include "ui/kit/lists/CContactsCb.h"

// Painting the rows, their tooltips and their texts for screen readers.

using namespace plat;

namespace {

// DT_CALCRECT measures without drawing. Measuring and drawing of the main text both expand tabs
// and leave "&" alone, so the measured width fits what is drawn.
constexpr UINT kMeasure = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kMainText = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE;
constexpr UINT kSecondaryText = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;

}  // namespace

conversation::HistoryRowMetrics CHistoryDlg::RowMetrics() const {
    conversation::HistoryRowMetrics metrics;
    metrics.style = m_style;
    metrics.rowHeight = RowHeight();
    // Without m_contactsCb the margins keep the defaults of HistoryRowMetrics.
    if (m_contactsCb) {
        metrics.horizontalMargin = m_contactsCb->GetHorizontalMargin();
        metrics.verticalMargin = m_contactsCb->GetVerticalMargin();
    }
    metrics.imageSymbol = {m_imageSymbol.GetFrameWidth(), m_imageSymbol.GetFrameHeight()};
    // The same choice by style is made in DrawIcons; if one changes, the icon no longer fits the
    // box laid out for it.
    const CAnimation& location = m_style == 1 ? m_locationCompact : m_locationNormal;
    metrics.locationIcon = {location.GetFrameWidth(), location.GetFrameHeight()};
    // The outgoing animation gives the frame size for both directions, so the incoming one is
    // placed by it too.
    metrics.voiceFrame = {m_outgoingVoice.GetFrameWidth(), m_outgoingVoice.GetFrameHeight()};
    metrics.playingMark = {m_playingMark.GetFrameWidth(), m_playingMark.GetFrameHeight()};
    return metrics;
}

std::wstring CHistoryDlg::DisplayText(const CHistoryItem& item) const {
    // Without m_names the title is built from an empty set of contact names.
    return item.GetTitle(m_names ? *m_names : CHistoryItem::ContactNames());
}

std::wstring CHistoryDlg::TimeText(const CHistoryItem& item) const {
    // A default-constructed clock stands in when the client has none, so a time text is still
    // produced.
    if (const CucooClock* clock = m_client->GetClock()) {
        return item.GetDisplayText(*clock, true, true);
    }
    return item.GetDisplayText(CucooClock(), true, true);
}

LRESULT CHistoryDlg::OnMeasureItem(UINT, WPARAM, LPARAM lParam, bool&) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The same RowHeight goes into RowMetrics, which keeps the list's row height and the layout in
    // step.
    measure->itemHeight = static_cast<UINT>(RowHeight());
    measure->itemWidth = 100;
    return 1;
}

LRESULT CHistoryDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The back button is asked first and reports whether the request was its own; the rest are
    // told apart by control id.
    if (m_back && m_back->DrawButton(draw)) {
        return 1;
    }
    if (draw.CtlID == static_cast<UINT>(kPlay)) {
        return plat::SendMessage(m_play.GetHwnd(), WM_DRAWITEM, 0, lParam);
    }
    if (draw.CtlID == static_cast<UINT>(kClearFilter)) {
        m_clear.OnDrawItem(draw);
        return 1;
    }
    // The unsigned comparison also turns away an itemID of -1, which owner-drawn controls may send
    // for an empty list. Clearing handled passes the message on.
    if (draw.CtlID != static_cast<UINT>(kList) || draw.itemID >= m_rows.size()) {
        handled = false;
        return 0;
    }
    DrawRow(draw);
    return 1;
}

void CHistoryDlg::DrawRow(const DRAWITEMSTRUCT& draw) {
    const HDC dc = draw.hDC;
    const int index = static_cast<int>(draw.itemID);
    // The copied pointer keeps the record alive while the row is painted, even if m_rows changes
    // meanwhile.
    const std::shared_ptr<CHistoryItem> item = m_rows[index];
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    // The drop highlight isn't among the ODS_ flags of the draw request, so the list itself is
    // asked for it.
    const bool dropped =
        (plat::SendMessage(m_list.GetHwnd(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_DROPHILITED) &
         LVIS_DROPHILITED) != 0;
    SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour =
        SetTextColor(dc, GetSysColor(selected || dropped ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    HBRUSH ground = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // Tracks the brush created here apart from the system brushes, which must not be deleted.
    HBRUSH made = nullptr;
    if (dropped) {
        made = CreateSolidBrush(
            conversation::DropHighlightColour(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)));
        ground = made;
    }
    FillRect(dc, &draw.rcItem, ground);
    if (made) {
        DeleteObject(made);
    }
    const bool playingRow = IsPlayingRow(*item);
    const auto layout =
        conversation::LayOutHistoryRow(*item, IsLoadFullRow(item), draw.rcItem, RowMetrics(), playingRow);
    DrawIcons(dc, *item, layout, draw.rcItem, playingRow);
    DrawTexts(dc, *item, layout, selected || dropped);
    SetTextColor(dc, previousColour);
    // Windows hides focus rectangles until the keyboard is used; the list's UI state tells whether
    // that is so now.
    const auto uiState = plat::SendMessage(m_list.GetHwnd(), WM_QUERYUISTATE, 0, 0);
    if ((draw.itemState & ODS_FOCUS) != 0 && (uiState & UISF_HIDEFOCUS) == 0) {
        DrawFocusRect(dc, &draw.rcItem);
    }
}

void CHistoryDlg::DrawIcons(HDC dc, const CHistoryItem& item, const conversation::HistoryRowLayout& layout,
                            const RECT& row, bool playingRow) {
    const RECT& icon = layout.icon;
    const auto failureMark = [&] {
        // Centred across the icon box and aligned with its top: in a box 48 wide, a mark 16 wide
        // starts 16 from the left.
        m_failureMark.DrawFrame(dc, 0, icon.left + (icon.right - icon.left - m_failureMark.GetFrameWidth()) / 2,
                                icon.top, 255);
    };
    if (item.IsImage()) {
        if (m_style == 1) {
            // In style 1 the symbol sits at the right edge of the icon box and is centred on the
            // whole row: a symbol 12 high in a row 20 high starts 4 below the top.
            m_imageSymbol.DrawFrame(dc, 0, icon.right - m_imageSymbol.GetFrameWidth(),
                                    row.top + (row.bottom - row.top - m_imageSymbol.GetFrameHeight()) / 2, 255);
        } else {
            // The cast is needed because DrawPicture hands the item to the image cache as a
            // non-const object.
            DrawPicture(dc, const_cast<CHistoryItem&>(item), icon);
        }
    } else if (item.IsText()) {
        if (conversation::ShowsFailureMark(item)) {
            failureMark();
        }
    } else if (item.IsAudio()) {
        CAnimation& voice = item.IsIncoming() ? m_incomingVoice : m_outgoingVoice;
        // The moving frame shows while playback runs. A paused message falls through to the
        // failure mark or the still frame, but keeps its playing mark below, since it is still the
        // current one.
        if (playingRow && m_playing) {
            voice.DrawCurrentFrame(dc, icon.left, icon.top, 255);
        } else if (conversation::ShowsFailureMark(item)) {
            failureMark();
        } else {
            voice.DrawFrame(dc, 1, icon.left, icon.top, 255);
        }
        if (playingRow) {
            m_playingMark.DrawFrame(dc, 0, layout.playing.left, layout.playing.top, 255);
        }
    } else if (item.IsLocation()) {
        (m_style == 1 ? m_locationCompact : m_locationNormal).DrawFrame(dc, 0, icon.left, icon.top, 255);
    }
}

// The thumbnail fitted into the box, framed twice in white.
void CHistoryDlg::DrawPicture(HDC dc, CHistoryItem& item, const RECT& box) {
    auto* image = dynamic_cast<CHistoryItemImage*>(&item);
    if (!image || !m_imageCache) {
        return;
    }
    kit::DrawFramedThumbnail(dc, m_imageCache->Get(*image), box);
}

void CHistoryDlg::DrawTexts(HDC dc, const CHistoryItem& item, const conversation::HistoryRowLayout& layout,
                            bool highlighted) {
    // Unread records are bold. The font has to be selected before measuring, as the text's width
    // depends on it.
    const HFONT previousFont = SelectObject(dc, item.IsRead() ? m_rowFont : m_boldFont);
    const RECT& text = layout.text;
    // The added space widens the measured text by a gap and is cut off again before drawing. It
    // also keeps main from being empty, so size() - 1 below can't wrap round.
    const std::wstring main = DisplayText(item) + L" ";
    RECT measured{0, 0, 0, 0};
    DrawText(dc, main, &measured, kMeasure);
    // A zero size tells PlaceHistoryTexts to reckon with no status frame, and skips drawing one.
    const SIZE frame = conversation::HasStatusFrame(item)
                           ? SIZE{m_statusStrip.GetFrameWidth(), m_statusStrip.GetFrameHeight()}
                           : SIZE{0, 0};
    const auto lines = conversation::PlaceHistoryTexts(text, m_style, measured.right - measured.left,
                                                       measured.bottom - measured.top, frame);
    if (frame.cx > 0) {
        m_statusStrip.DrawFrame(dc, conversation::StatusFrame(item), lines.statusFrame.left, lines.statusFrame.top,
                                255);
    }
    RECT mainLine = lines.main;
    DrawText(dc, main.substr(0, main.size() - 1), &mainLine, kMainText);
    if (lines.showsSecondary) {
        RECT secondary = lines.secondary;
        // The second line uses the normal font even when the record is unread.
        SelectObject(dc, m_rowFont);
        // On a highlighted row the colour set by DrawRow stays, since grey would be hard to read
        // there; reading it with GetTextColor lets the restoring call below serve both cases.
        const COLORREF previousColour = highlighted ? GetTextColor(dc) : SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, conversation::SecondaryText(item, TimeText(item), m_texts), &secondary, kSecondaryText);
        SetTextColor(dc, previousColour);
    }
    SelectObject(dc, previousFont);
}

LRESULT CHistoryDlg::OnNotify(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.hwndFrom != m_list.GetHwnd()) {
        handled = false;
        return 0;
    }
    if (header.code == LVN_GETINFOTIPW) {
        auto& tip = *reinterpret_cast<NMLVGETINFOTIP*>(lParam);
        // Requiring cchTextMax above 0 keeps the subtraction below from wrapping round.
        if (tip.iItem >= 0 && tip.iItem < GetItemCount() && tip.cchTextMax > 0 && tip.pszText) {
            const std::wstring text = conversation::RowInfoTip(*m_rows[tip.iItem], m_texts);
            // One place is kept for the terminator: a buffer of 80 takes at most 79 characters,
            // and longer texts are cut.
            const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(tip.cchTextMax) - 1);
            std::copy_n(text.begin(), length, tip.pszText);
            tip.pszText[length] = L'\0';
        }
    } else if (header.code == NM_CLICK) {
        OnRowClick(*reinterpret_cast<const NMITEMACTIVATE*>(lParam));
    } else {
        handled = false;
    }
    return 0;
}

// A click on a location row's icon opens its map.
void CHistoryDlg::OnRowClick(const NMITEMACTIVATE& click) {
    if (click.iItem < 0 || click.iItem >= GetItemCount() || !m_rows[click.iItem]->IsLocation()) {
        return;
    }
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    plat::SendMessage(m_list.GetHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(click.iItem),
                      reinterpret_cast<LPARAM>(&row));
    RECT client{};
    plat::GetClientRect(m_list.GetHwnd(), &client);
    // Only the top and bottom of the row's bounds are kept; across, the row is taken as wide as
    // the client area, whatever the column's width.
    row.left = client.left;
    row.right = client.right;
    // A location row is laid out as neither the load-full row nor a playing one, hence the two
    // false arguments.
    const auto layout = conversation::LayOutHistoryRow(*m_rows[click.iItem], false, row, RowMetrics(), false);
    if (PtInRect(&layout.icon, click.ptAction)) {
        OpenLocation(*m_rows[click.iItem]);
    }
}

std::wstring CHistoryDlg::GetAccessibleName() {
    return m_accessibleTexts.listName;
}

std::wstring CHistoryDlg::GetItemText(int index) {
    // An index outside the rows yields an empty text instead of reaching past m_rows.
    if (index < 0 || index >= GetItemCount()) {
        return {};
    }
    const CHistoryItem& item = *m_rows[index];
    return conversation::AccessibleRowText(item, DisplayText(item), TimeText(item), m_accessibleTexts);
}
