/*
 * Paints one contact row into a device context, for a live list, a plain drawing or a drag image.
 * DrawItem finds the mouse and sets up the context, then PaintRow computes the layout and paints
 * background, status icon, badges and texts in that order. PaintBadges draws only into zones that
 * Layout placed, so an empty rectangle means no badge. The live and dragImage flags decide which
 * badges appear, and the same conditions stand in the Layout call and in PaintBadges, so they must
 * change together.
 */
#include "ui/kit/rows/ContactRowPainting.h"
#include "client/CClient.h"
#include "contacts/CItem.h"
#include "contacts/CSoloManager.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"

// Painting one row. The layer draws no visual styles, so a selected or hot row is filled with the highlight brush.
namespace {

constexpr plat::BYTE kHoverAlpha = 200;
constexpr plat::BYTE kOpaque = 255;

// A badge under the mouse is drawn at 200 of 255, about 78 percent opaque, so that it stands out
// as clickable.
plat::BYTE HoverAlpha(const plat::RECT& zone, plat::POINT mouse) {
    return plat::PtInRect(&zone, mouse) ? kHoverAlpha : kOpaque;
}

// The row of the channel whose users the list shows: the same kind and name.
bool IsShownChannel(const std::shared_ptr<BUDDY_::CItem>& item, const std::shared_ptr<BUDDY_::CItem>& shownChannel) {
    return shownChannel && item->IsMultiUser() == shownChannel->IsMultiUser() && item->HasName(shownChannel->GetName());
}

}  // namespace

void CContactDrawing::DrawItem(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row,
                               bool selected, bool focused, bool hot, bool live, bool dragImage, plat::HWND list) {
    if (!dc || !item) {
        return;
    }
    // A point left of and above the client area, so that no badge looks hovered when the row is
    // not live or has no list.
    plat::POINT mouse{-1, -1};
    if (live && list) {
        mouse = plat::GetCursorPos();
        // The row and its zones are in the list's client coordinates, while the cursor position
        // comes in screen coordinates.
        plat::ScreenToClient(list, &mouse);
    }
    {
        // Lives only for this block, so its hold on the context ends before the focus is painted.
        const kit::RowDcState state(dc, m_fonts);
        PaintRow(item, shownChannel, dc, row, selected, hot, live, dragImage, mouse);
    }
    kit::PaintRowFocus(dc, list, row, focused, live, dragImage);
}

void CContactDrawing::PaintRow(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row,
                               bool selected, bool hot, bool live, bool dragImage, plat::POINT mouse) {
    const bool showOutgoing = IsShownChannel(item, shownChannel);
    const bool replayShown = IsReplayShown(item, selected);
    RowLayout layout;
    // A drag image gets no indicators, and only a live row gets the full set. For a live row these
    // flags must yield the zones that LiveLayout computes for the mouse.
    Layout(row, item, shownChannel, !dragImage, live && !dragImage, showOutgoing, replayShown, IsSolo(item),
           IsMuted(item, shownChannel), layout);
    kit::PaintRowBackground(dc, row, selected, hot, live, dragImage, m_fonts);

    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    // Markers are left out because the badges already show solo and new messages. This must run
    // before the icon is painted, as it fills the record used there.
    BuildTexts(item, shownChannel, false, name, status, record, bold);

    kit::PaintStatusIcon(dc, Strip(), item, record, layout.icon);
    PaintBadges(dc, item, shownChannel, layout, live, dragImage, replayShown, mouse);
    kit::PaintRowTexts(dc, layout.text, name, status, bold, live && !selected && !hot, m_compact, m_fonts);
}

void CContactDrawing::PaintBadges(plat::HDC dc, const Item& item, const Item& shownChannel, const RowLayout& layout,
                                  bool live, bool dragImage, bool replayShown, plat::POINT mouse) {
    const auto image = [this](CAnimationSource::Slot slot) -> CAnimation& { return m_icons.GetAnimation(slot); };
    // The current frame is kept in the shared CAnimation, not per row, so rows showing the same
    // badge draw the same frame.
    const auto draw = [&](CAnimationSource::Slot slot, const plat::RECT& zone) {
        image(slot).DrawCurrentFrame(dc, zone.left, zone.top, HoverAlpha(zone, mouse));
    };
    if (IsSolo(item) && !plat::IsRectEmpty(&layout.solo)) {
        const auto solo = m_client.GetSoloManagerRef();
        // The manager is asked at paint time, so the badge follows a change of emergency state at
        // the next redraw.
        const bool emergency = solo && *solo && (*solo)->IsEmergency();
        image(CAnimationSource::kSolo)
            .DrawFrame(dc, emergency ? 1 : 0, layout.solo.left, layout.solo.top, HoverAlpha(layout.solo, mouse));
    }
    if (IsMuted(item, shownChannel) && !plat::IsRectEmpty(&layout.muted)) {
        draw(CAnimationSource::kMuted, layout.muted);
    }
    if (!plat::IsRectEmpty(&layout.logo)) {
        kit::PaintRowLogo(m_client, dc, item, layout.logo);
    }
    // Mirrors Layout's full or showOutgoing condition: the shown channel's row keeps its outgoing
    // badge even when it is not live.
    if (((live && !dragImage) || IsShownChannel(item, shownChannel)) && item->IsOutgoingRecipient() &&
        !plat::IsRectEmpty(&layout.outgoing)) {
        draw(item->IsConnectPending() ? CAnimationSource::kOutgoingSetUp : CAnimationSource::kOutgoingConnected,
             layout.outgoing);
    }
    if (live && !dragImage) {
        if (!plat::IsRectEmpty(&layout.incoming)) {
            draw(CAnimationSource::kIncoming, layout.incoming);
        }
        if (replayShown && !plat::IsRectEmpty(&layout.replay)) {
            draw(CAnimationSource::kReplay, layout.replay);
        }
    }
    const int unread = item->GetNewMessageCount();
    // The badge goes first and the number on top of it; the other order would cover the count.
    if (!dragImage && unread > 0 && !plat::IsRectEmpty(&layout.newMessages)) {
        draw(CAnimationSource::kNewMessages, layout.newMessages);
        kit::PaintNewMessagesCount(dc, layout.newMessages, unread, m_fonts);
    }
}
