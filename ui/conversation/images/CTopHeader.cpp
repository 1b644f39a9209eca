/*
 * Paints the strip above the picture: a status icon at the left and two or three lines of text
 * beside it. SetImage takes a record, finds its sender, marks a received picture as read and
 * repaints. The texts are built while painting, so a repaint alone brings the elapsed time up to
 * date. The icon strips and fonts are made in OnCreate, once the window and its parent can be
 * asked for a font.
 */
#include "ui/conversation/images/CTopHeader.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"

using namespace plat;

namespace {

// The frame of a contact that reports no status of its own.
constexpr int kNoStatusFrame = 6;
constexpr int kIncomingMark = 0;
constexpr int kOutgoingMark = 1;
constexpr int kTextTop = 2;
constexpr int kMarkGap = 2;
// DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in a name from
// turning into an underline.
constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

CTopHeader::CTopHeader(CClient* client) : m_client(client), m_texts(client) {}

CTopHeader::~CTopHeader() {
    DeleteFont(m_font);
    DeleteFont(m_boldFont);
}

HWND CTopHeader::Create(HWND parent, const RECT& rect) {
    return CreatePanel(kClassName, parent, rect);
}

void CTopHeader::OnCreate() {
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (const auto customization = m_client ? m_client->GetCustomization() : nullptr) {
        m_statusIcons.SetBitmap(customization->LoadBuddyLargeImage(background));
        m_directionMarks.SetBitmap(customization->LoadPng1235(background));
    }
    LOGFONT font{};
    // A parent using the system font answers null; the stock GUI font then supplies the
    // description. Both fonts are made from that one description and differ only in weight.
    const auto parentFont = reinterpret_cast<HFONT>(plat::SendMessage(GetParent(GetHwnd()), WM_GETFONT, 0, 0));
    if (!parentFont || !GetFontInfo(parentFont, &font)) {
        GetFontInfo(GetStockFont(DEFAULT_GUI_FONT), &font);
    }
    m_font = CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_boldFont = CreateFontIndirect(&font);
}

void CTopHeader::SetImage(const std::shared_ptr<CHistoryItemImage>& image) {
    m_image = image;
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    m_names = list ? list->GetDisplayNameMap() : std::map<std::wstring, std::wstring>{};
    // The sender must be found first: MarkSeen lowers the unread count of that contact.
    FindSender();
    MarkSeen();
    Repaint();
}

// A channel's picture is its author's; an author the list does not know still gets a contact of its own.
void CTopHeader::FindSender() {
    m_sender = nullptr;
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    if (!m_image || !list) {
        return;
    }
    if (m_image->IsChannel()) {
        const std::wstring author = m_image->GetAuthorName();
        m_sender = list->FindBuddy(author);
        // This contact is not added to the list here. An empty author leaves the sender null,
        // which IconFrame shows as offline.
        if (!m_sender && !author.empty()) {
            m_sender = std::make_shared<BUDDY_::CBuddy>(author, list->GetModelLockPtr());
        }
        return;
    }
    m_sender = list->FindItem(m_image->GetContactName(), true);
}

void CTopHeader::MarkSeen() {
    if (!m_image || !m_image->IsIncoming() || m_image->IsRead()) {
        return;
    }
    const auto history = m_client->GetHistoryManager();
    const auto list = m_client->GetBuddyList();
    // The count is taken before the record is marked and its reference removed, to tell whether
    // anything changed: 3 becoming 2 refreshes the contact, 3 staying 3 does not.
    const int unread = list && m_sender ? list->GetNewMessageCountOf(m_sender) : 0;
    if (history) {
        history->SetItemRead(m_image, true);
    }
    if (list && m_sender) {
        list->RemoveHistoryMessageRef(m_sender, m_image->GetHistoryId());
        if (list->GetNewMessageCountOf(m_sender) != unread) {
            m_client->RefreshContact(m_sender);
        }
    }
}

void CTopHeader::SetOffline(bool offline) {
    if (m_offline != offline) {
        m_offline = offline;
        Repaint();
    }
}

void CTopHeader::OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (contact && contact == m_sender) {
        Repaint();
    }
}

std::wstring CTopHeader::TitleLine() const {
    const CucooClock* clock = m_client ? m_client->GetClock() : nullptr;
    return m_image && clock ? m_image->GetDisplayText(*clock, true, true) : std::wstring();
}

std::wstring CTopHeader::TimeLine() const {
    const CucooClock* clock = m_client ? m_client->GetClock() : nullptr;
    if (!m_image || !clock) {
        return {};
    }
    return conversation::ImageHeaderTexts::Printable(clock->FormatElapsedSince(m_image->GetTime(), false) +
                                                     m_texts.SourceText(m_image->GetSource()));
}

std::wstring CTopHeader::StatusLine() const {
    return m_image ? m_texts.StatusLine(*m_image) : std::wstring();
}

// Falls back to frame 1 without a sender, when offline, or when the strip is too short. A status
// of -1 becomes frame 6: a strip of seven frames has it, one of six ends at 5 and gives frame 1.
int CTopHeader::IconFrame() const {
    int frame = m_sender ? m_sender->GetStatus() : kOfflineFrame;
    if (frame < 0) {
        frame = kNoStatusFrame;
    }
    return m_offline || frame >= m_statusIcons.GetFrameCount() ? kOfflineFrame : frame;
}

void CTopHeader::PaintBuffer(HDC buffer, const RECT& client) {
    const HWND parent = GetParent(GetHwnd());
    // The parent's own dialog brush makes the header blend with it, and is not deleted here. The
    // parent may set colours on the DC while answering, so the text mode and colour are set
    // afterwards.
    auto brush = reinterpret_cast<HBRUSH>(
        plat::SendMessage(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(buffer), reinterpret_cast<LPARAM>(parent)));
    FillRect(buffer, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(buffer, TRANSPARENT);
    SetTextColor(buffer, GetSysColor(COLOR_BTNTEXT));

    const int height = client.bottom;
    // One offset serves as left and top, within the square that the text leaves free. In a header
    // 44 high a 32-high icon lands at (44 - 32) / 2 + 2 = 8; a 48-high one would get 0 and is put
    // at 2.
    int at = (height - m_statusIcons.GetFrameHeight()) / 2 + 2;
    if (at <= 0) {
        at = 2;
    }
    m_statusIcons.DrawFrame(buffer, IconFrame(), at, at, 255);
    PaintLines(buffer, RECT{height, kTextTop, client.right, height - kTextTop});
}

void CTopHeader::PaintLines(HDC dc, const RECT& area) {
    if (!m_image) {
        return;
    }
    const std::wstring status = StatusLine();
    const int lines = status.empty() ? 2 : 3;
    const HFONT previous = SelectObject(dc, m_boldFont);
    const std::wstring title = TitleLine();
    SIZE measured{0, 0};
    // A space stands in for an empty title, so the line height still comes from the font.
    GetTextExtentPoint32(dc, title.empty() ? std::wstring(L" ") : title, &measured);
    const int lineHeight = measured.cy;
    // The free height is shared equally above, between and below the lines: 40 high with two lines
    // of 13 leaves 14, so 14 / 3 = 4 each, and the lines start 4 and 21 below the top.
    const int gap = (area.bottom - area.top - lines * lineHeight) / (lines + 1);

    int top = area.top + gap;
    RECT line{area.left, top, area.right, top + lineHeight};
    DrawText(dc, title, &line, kLineFormat);

    SelectObject(dc, m_font);
    top += lineHeight + gap;
    const int mark = m_image->IsIncoming() ? kIncomingMark : kOutgoingMark;
    const int markHeight = m_directionMarks.GetFrameHeight();
    m_directionMarks.DrawFrame(dc, mark, area.left, top + (lineHeight - markHeight) / 2, 255);
    const int textLeft =
        area.left + (m_directionMarks.GetFrameCount() > 0 ? m_directionMarks.GetFrameWidth() + kMarkGap : 0);
    line = RECT{textLeft, top, area.right, top + lineHeight};
    DrawText(dc, TimeLine(), &line, kLineFormat);

    if (!status.empty()) {
        top += lineHeight + gap;
        line = RECT{area.left, top, area.right, top + lineHeight};
        DrawText(dc, status, &line, kLineFormat);
    }
    // The header's own fonts must be out of the DC before the destructor deletes them.
    SelectObject(dc, previous);
}
