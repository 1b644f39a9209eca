#include <algorithm>
#include <cwctype>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CCachedImage.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CImageCache.h"
#include "contacts/CSoloManager.h"
#include "contacts/CrosslinkInfo.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"

// Painting one row. The layer draws no visual styles, so a selected or hot row is filled with the highlight brush.
namespace {

constexpr plat::UINT kTextFormat = plat::DT_NOPREFIX | plat::DT_EXPANDTABS | plat::DT_SINGLELINE;
constexpr plat::BYTE kHoverAlpha = 200;
constexpr plat::BYTE kOpaque = 255;

plat::BYTE HoverAlpha(const plat::RECT& zone, plat::POINT mouse) {
    return plat::PtInRect(&zone, mouse) ? kHoverAlpha : kOpaque;
}

// Other users' texts may hold control characters, which the text layout would show as boxes.
std::wstring Printable(std::wstring text) {
    std::replace_if(
        text.begin(), text.end(), [](wchar_t c) { return c < 0x20; }, L' ');
    return text;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The row of the channel whose users the list shows: the same kind and name.
bool IsShownChannel(const std::shared_ptr<BUDDY_::CItem>& item, const std::shared_ptr<BUDDY_::CItem>& shownChannel) {
    return shownChannel && item->IsMultiUser() == shownChannel->IsMultiUser() && item->HasName(shownChannel->GetName());
}

}  // namespace

// The display status, a connected channel for -1, frame 9 for a disconnected group at status 0; a frame past the
// strip is 1.
int CContactDrawing::GetStatusFrame(const Item& item, int frames) {
    int frame = item->GetStatus();
    if (frame == -1) {
        frame = 6;
    }
    const auto group = std::dynamic_pointer_cast<BUDDY_::CGroup>(item);
    if (group && !group->IsConnected() && group->GetStatusCode() == 0) {
        frame = 9;
    }
    return frame >= frames ? 1 : frame;
}

void CContactDrawing::DrawItem(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row,
                               bool selected, bool focused, bool hot, bool live, bool dragImage, plat::HWND list) {
    if (!dc || !item) {
        return;
    }
    plat::POINT mouse{-1, -1};
    if (live && list) {
        mouse = plat::GetCursorPos();
        plat::ScreenToClient(list, &mouse);
    }
    const plat::HFONT oldFont = m_regular ? plat::SelectFont(dc, m_regular) : nullptr;
    const int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
    const plat::COLORREF oldColour = plat::GetTextColor(dc);

    const bool showOutgoing = IsShownChannel(item, shownChannel);
    const bool replayShown = IsReplayShown(item, selected);
    RowLayout layout;
    Layout(row, item, shownChannel, !dragImage, live && !dragImage, showOutgoing, replayShown, IsSolo(item),
           IsMuted(item, shownChannel), layout);
    PaintBackground(dc, row, selected, hot, live, dragImage);

    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    BuildTexts(item, shownChannel, false, name, status, record, bold);

    CAnimation& strip = Strip();
    strip.DrawFrame(dc, GetStatusFrame(item, strip.GetFrameCount()), layout.icon.left, layout.icon.top, kOpaque);
    if (record.code != 0 && record.code != 6 && record.code != 7 && item->GetDeviceImage() >= 0) {
        strip.DrawFrame(dc, item->GetDeviceImage(), layout.icon.left, layout.icon.top, kOpaque);
    }
    PaintBadges(dc, item, shownChannel, layout, live, dragImage, replayShown, mouse);
    PaintTexts(dc, layout, name, Printable(status), bold, live && !selected && !hot);

    if (oldFont) {
        plat::SelectFont(dc, oldFont);
    }
    plat::SetBkMode(dc, oldMode);
    plat::SetTextColor(dc, oldColour);
    const bool cuesHidden = list && (plat::SendMessage(list, plat::WM_QUERYUISTATE, 0, 0) & plat::UISF_HIDEFOCUS) != 0;
    if (focused && live && !dragImage && !cuesHidden) {
        plat::DrawFocusRect(dc, &row);
    }
}

void CContactDrawing::PaintBackground(plat::HDC dc, const plat::RECT& row, bool selected, bool hot, bool live,
                                      bool dragImage) {
    if (dragImage) {
        plat::FillRect(dc, &row, plat::GetSysColorBrush(plat::COLOR_WINDOW));
    }
    const plat::HBRUSH dialog = m_background ? m_background : plat::GetSysColorBrush(plat::COLOR_BTNFACE);
    if (selected || hot) {
        plat::FillRect(dc, &row, live ? plat::GetSysColorBrush(plat::COLOR_HIGHLIGHT) : dialog);
        plat::SetTextColor(dc, plat::GetSysColor(live ? plat::COLOR_HIGHLIGHTTEXT : plat::COLOR_BTNTEXT));
        return;
    }
    plat::FillRect(dc, &row, live ? plat::GetSysColorBrush(plat::COLOR_WINDOW) : dialog);
    plat::SetTextColor(dc, plat::GetSysColor(plat::COLOR_BTNTEXT));
}

void CContactDrawing::PaintBadges(plat::HDC dc, const Item& item, const Item& shownChannel, const RowLayout& layout,
                                  bool live, bool dragImage, bool replayShown, plat::POINT mouse) {
    const auto image = [this](CAnimationSource::Slot slot) -> CAnimation& { return m_icons.GetAnimation(slot); };
    const auto draw = [&](CAnimationSource::Slot slot, const plat::RECT& zone) {
        image(slot).DrawCurrentFrame(dc, zone.left, zone.top, HoverAlpha(zone, mouse));
    };
    if (IsSolo(item) && !plat::IsRectEmpty(&layout.solo)) {
        const auto solo = m_client.GetSoloManagerRef();
        const bool emergency = solo && *solo && (*solo)->IsEmergency();
        image(CAnimationSource::kSolo)
            .DrawFrame(dc, emergency ? 1 : 0, layout.solo.left, layout.solo.top, HoverAlpha(layout.solo, mouse));
    }
    if (IsMuted(item, shownChannel) && !plat::IsRectEmpty(&layout.muted)) {
        draw(CAnimationSource::kMuted, layout.muted);
    }
    if (!plat::IsRectEmpty(&layout.logo)) {
        PaintLogo(dc, item, layout.logo);
    }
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
    if (!dragImage && unread > 0 && !plat::IsRectEmpty(&layout.newMessages)) {
        draw(CAnimationSource::kNewMessages, layout.newMessages);
        const plat::HFONT previous = m_small ? plat::SelectFont(dc, m_small) : nullptr;
        const plat::COLORREF colour = plat::SetTextColor(dc, plat::RGB(255, 255, 255));
        plat::RECT zone = layout.newMessages;
        plat::DrawText(dc, std::to_wstring(unread), &zone, plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_CENTER);
        plat::SetTextColor(dc, colour);
        if (previous) {
            plat::SelectFont(dc, previous);
        }
    }
}

// A cross-network contact shows its company's logo, a shared channel the own company's, when the picture cache
// holds it; the cache decoded the picture with the layer's decoders.
void CContactDrawing::PaintLogo(plat::HDC dc, const Item& item, const plat::RECT& zone) {
    std::wstring address;
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (const auto link = buddy ? buddy->GetCrosslink() : nullptr) {
        address = link->companyLogo;
    } else if (buddy && buddy->IsShared()) {
        const auto list = m_client.GetBuddyList();
        address = list ? list->GetCompanyLogo() : std::wstring();
    }
    address = Lower(address);
    const auto cache = m_client.GetImageCache();
    if (address.empty() || !cache) {
        return;
    }
    const std::string bytes = foundation::WideToUtf16LeBytes(address);
    if (const auto picture = cache->Get(Md5Hex(bytes.data(), bytes.size()))) {
        picture->GetImage().Draw(dc, zone.left, zone.top, zone.right - zone.left, zone.bottom - zone.top, kOpaque);
    }
}

// Compact rows put the status after the name on one line, normal rows below it; the status is left out when 10 px
// or less remain for it.
void CContactDrawing::PaintTexts(plat::HDC dc, const RowLayout& layout, const std::wstring& name,
                                 const std::wstring& status, bool bold, bool grey) {
    const plat::RECT& text = layout.text;
    if (bold && m_bold) {
        plat::SelectFont(dc, m_bold);
    }
    plat::RECT measured{0, 0, 0, 0};
    plat::DrawText(dc, name, &measured, plat::DT_CALCRECT | kTextFormat);
    const int height = measured.bottom - measured.top;
    const int width = measured.right - measured.left;
    const int half = (height + 1) / 2;
    const int textHeight = text.bottom - text.top;
    const int top = text.top + (textHeight - (m_compact ? 2 : 4) * half) / 2;
    plat::RECT nameRect{text.left, top, text.right, top + height};
    plat::RECT statusRect = m_compact ? plat::RECT{text.left + width, top, text.right, top + height}
                                      : plat::RECT{text.left, top + height, text.right, top + 2 * height};
    const std::wstring shownName = name.empty() ? name : name.substr(0, name.size() - 1);
    plat::DrawText(dc, shownName, &nameRect, plat::DT_END_ELLIPSIS | plat::DT_NOCLIP | kTextFormat);
    if (m_regular) {
        plat::SelectFont(dc, m_regular);
    }
    if (statusRect.left >= text.right - 10) {
        return;
    }
    if (grey) {
        plat::SetTextColor(dc, plat::GetSysColor(plat::COLOR_GRAYTEXT));
    }
    plat::DrawText(dc, status, &statusRect, plat::DT_END_ELLIPSIS | plat::DT_NOCLIP | kTextFormat);
}
