/*
 * Paints one recents row into a device context and picks the frames and texts it shows. Draw fills
 * the ground first, has the zones computed from the row's flags and the image sizes, then passes
 * them to the painters of badges, picture and texts, so painting follows the same layout that
 * callers can ask for. The icons come from a source held by reference, while marker, play button,
 * fonts and picture sources are members. The constructor loads only the texts, so SetFonts and
 * LoadImages have to be called separately, before the rows that need them are drawn.
 */
#include "ui/contacts/rows/RecentRowDrawing.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "contacts/CSoloManager.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/kit/drawing/CHistoryImageCache.h"
#include "ui/kit/drawing/FramedThumbnail.h"
#include "ui/kit/rows/ContactRowPainting.h"

namespace contactsui {
namespace {

constexpr plat::BYTE kOpaque = 255;
// Shares no-prefix, tab and single-line handling with kTextFormat, so the measured size matches
// the text drawn later. DT_NOPREFIX keeps an ampersand in a name as a character instead of turning
// it into an underline.
constexpr plat::UINT kMeasure = plat::DT_CALCRECT | plat::DT_NOPREFIX | plat::DT_EXPANDTABS | plat::DT_SINGLELINE;
constexpr plat::UINT kTextFormat =
    plat::DT_END_ELLIPSIS | plat::DT_NOPREFIX | plat::DT_NOCLIP | plat::DT_EXPANDTABS | plat::DT_SINGLELINE;
constexpr int kUnknownStatus = 7;
constexpr int kChannelFrame = 6;
constexpr std::uint32_t kReadByRecipient = 255;

// PtInRect leaves out the right and bottom edges: a zone from x 10 to 26 is hovered at 25 but not
// at 26.
plat::BYTE HoverAlpha(const plat::RECT& zone, plat::POINT mouse) {
    return plat::PtInRect(&zone, mouse) ? RecentRowDrawing::kHoverAlpha : kOpaque;
}

bool Has(const plat::RECT& zone) {
    return !plat::IsRectEmpty(&zone);
}

// A picture's source, with two blanks before it unless the text has its own.
std::wstring SourceText(const std::shared_ptr<LNG::CLanguageMngWin32>& language, const char* key,
                        const wchar_t* fallback) {
    const auto section = language ? language->GetSection("shared_image") : nullptr;
    std::wstring text = section ? section->GetText(key) : std::wstring();
    // A missing language, section or text all end here as an empty string. The fallback is never
    // empty, which front() below depends on.
    if (text.empty()) {
        text = fallback;
    }
    return text.front() == L' ' ? text : L"  " + text;
}

// Each channel: the window's share where the highlight is not.
plat::COLORREF HotColour() {
    const plat::COLORREF window = plat::GetSysColor(plat::COLOR_WINDOW);
    const plat::COLORREF highlight = plat::GetSysColor(plat::COLOR_HIGHLIGHT);
    // The weights 159 and 96 add up to 255, so a channel cannot overflow a byte. A window value of
    // 255 with a highlight value of 51 gives 159 + 19 = 178; each share is rounded down by itself.
    const auto mix = [](int w, int h) { return static_cast<plat::BYTE>(w * 159 / 255 + h * 96 / 255); };
    return plat::RGB(mix(plat::GetRValue(window), plat::GetRValue(highlight)),
                     mix(plat::GetGValue(window), plat::GetGValue(highlight)),
                     mix(plat::GetBValue(window), plat::GetBValue(highlight)));
}

}  // namespace

RecentRowDrawing::RecentRowDrawing(CClient& client, CAnimationSource& icons) : m_client(client), m_icons(icons) {
    LoadTexts();
}

// Defined here because the unique_ptr member needs the complete CHistoryImageCache to delete it,
// and the header only declares that class.
RecentRowDrawing::~RecentRowDrawing() = default;

void RecentRowDrawing::SetFonts(plat::HFONT listFont, plat::HWND parent) {
    const auto customization = m_client.GetCustomization();
    m_fonts.Set(listFont, parent, customization && customization->IsHighDpi());
}

void RecentRowDrawing::LoadImages() {
    const auto customization = m_client.GetCustomization();
    // Both images are cleared before the customization is checked, so without one no earlier image
    // stays in use.
    m_marker.Clear();
    m_play.Clear();
    if (!customization) {
        return;
    }
    if (m_marker.SetBitmap(customization->LoadPng401(plat::CLR_NONE))) {
        m_marker.SetFrameWidth(m_marker.GetBitmapWidth());
    }
    if (m_play.SetBitmap(customization->LoadPng402(plat::CLR_NONE))) {
        // The bitmap holds two frames side by side, play then stop: 32 px of width make two frames
        // of 16. Layout takes the size of the play zone from this frame.
        m_play.SetFrameWidth(m_play.GetBitmapWidth() / 2);
    }
}

// The results are kept in members, so a change of language shows in the rows only after another
// call.
void RecentRowDrawing::LoadTexts() {
    const auto language = m_client.GetLanguage();
    m_camera = SourceText(language, "camera", L"from camera");
    m_gallery = SourceText(language, "gallery", L"from gallery");
}

// The cast is unchecked, so the caller must pass a value of CAnimationSource::Slot.
CAnimation& RecentRowDrawing::Icon(int slot) {
    return m_icons.GetAnimation(static_cast<CAnimationSource::Slot>(slot));
}

RecentMessageKind RecentRowDrawing::KindOf(const CHistoryItem& message) {
    if (message.IsAudio()) {
        return RecentMessageKind::kVoice;
    }
    if (message.IsImage()) {
        return RecentMessageKind::kPicture;
    }
    return message.IsLocation() ? RecentMessageKind::kLocation : RecentMessageKind::kOther;
}

// A row without a message is laid out as kOther and so gets neither a play nor a picture zone. The
// play size is read from m_play on each call, so zones computed before LoadImages do not match
// those after it.
RecentRowLayout RecentRowDrawing::Layout(const plat::RECT& rect, const RecentRow& row) {
    const plat::SIZE play{m_play.GetFrameWidth(), m_play.GetFrameHeight()};
    return LayoutRecentRow(rect, row.message ? KindOf(*row.message) : RecentMessageKind::kOther, row.flags,
                           {m_icons, play, m_compact});
}

int RecentRowDrawing::StatusFrame(const RecentRow& row) {
    int frame = StatusToImageCode(kUnknownStatus);
    if (row.partner) {
        frame = row.singlePartner ? row.partner->GetStatus() : kChannelFrame;
    }
    // A code of -1 has no frame to draw and is replaced by the channel's, whether it came from the
    // partner or from the unknown status.
    return frame == -1 ? kChannelFrame : frame;
}

// Sent or received for a channel or conversation; for a contact also whether the message arrived or was heard. A
// message from the partner while a talk to them is being set up shows whether it came from someone in particular.
int RecentRowDrawing::MessageStatusFrame(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                                         const RowActivity& activity) {
    // Only these four kinds have a status; for others -1 tells PaintTexts to draw no icon and
    // leave no room for one.
    if (!(message.IsAudio() || message.IsImage() || message.IsText() || message.IsLocation())) {
        return -1;
    }
    int frame = 0;
    if (!partner || partner->IsMultiUser() || partner->IsGroup()) {
        frame = message.IsIncoming() ? 0 : 1;
    } else if (!message.IsIncoming()) {
        // For a single contact an outgoing message gives 1 once settled and 3 until then; an
        // incoming one gives 2 when its delivery status is 255, else 0.
        frame = message.IsStatusSettled() ? 1 : 3;
    } else {
        frame = message.GetDeliveryStatus() == kReadByRecipient ? 2 : 0;
    }
    // Comes last because it overrides the frame chosen above, and only for incoming messages. Once
    // the talk is connected, the earlier choice stands again.
    if (activity.outgoingSetUp && !activity.outgoingConnected && message.IsIncoming()) {
        frame = message.GetAuthorName().empty() ? 0 : 2;
    }
    return frame;
}

std::wstring RecentRowDrawing::SecondLine(const RecentRow& row) const {
    // A null message or one that is not an image casts to null, which counts as an unknown source,
    // so the second line stays as it was built.
    const auto* image = dynamic_cast<const CHistoryItemImage*>(row.message.get());
    const int source = image ? image->GetSource() : CHistoryItemImage::kUnknownSource;
    return row.texts.second + (source == CHistoryItemImage::kCamera    ? m_camera
                               : source == CHistoryItemImage::kLibrary ? m_gallery
                                                                       : std::wstring());
}

void RecentRowDrawing::Draw(const RecentRow& row, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused,
                            bool hot, plat::HWND list, plat::POINT mouse) {
    if (!dc || !row.message) {
        return;
    }
    {
        // The braces end this object's life before the focus is painted, so its destructor has run
        // by the time PaintRowFocus uses the DC.
        const kit::RowDcState state(dc, m_fonts);
        // The ground fills the whole rectangle and would cover whatever was painted earlier, so it
        // has to come before the icons and texts.
        PaintGround(dc, rect, selected, hot);
        const RecentRowLayout layout = Layout(rect, row);
        Icon(m_compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge)
            .DrawFrame(dc, StatusFrame(row), layout.icon.left, layout.icon.top, kOpaque);
        PaintBadges(dc, row, layout, mouse);
        if (row.unanswered) {
            m_marker.DrawFrame(dc, 0, rect.right - m_marker.GetFrameWidth() - 1, rect.top + 1, kOpaque);
        }
        PaintPicture(dc, row, layout, mouse);
        // Grey is asked for only on the plain window ground; on a selected or hot row the second
        // line keeps the highlight text colour set by PaintGround.
        PaintTexts(dc, row, layout.text, !selected && !hot);
    }
    kit::PaintRowFocus(dc, list, rect, focused, true, false);
}

// Hot wins over selected for the fill, while either one switches to the highlight text colour.
void RecentRowDrawing::PaintGround(plat::HDC dc, const plat::RECT& rect, bool selected, bool hot) {
    if (hot) {
        const plat::HBRUSH brush = plat::CreateSolidBrush(HotColour());
        plat::FillRect(dc, &rect, brush);
        // The solid brush is created for this call and must be deleted, or each hot repaint would
        // leak a GDI handle. The brushes from GetSysColorBrush below belong to the system and must
        // not be deleted.
        plat::DeleteObject(brush);
    } else {
        plat::FillRect(dc, &rect, plat::GetSysColorBrush(selected ? plat::COLOR_HIGHLIGHT : plat::COLOR_WINDOW));
    }
    plat::SetTextColor(dc, plat::GetSysColor(selected || hot ? plat::COLOR_HIGHLIGHTTEXT : plat::COLOR_BTNTEXT));
}

void RecentRowDrawing::PaintBadges(plat::HDC dc, const RecentRow& row, const RecentRowLayout& layout,
                                   plat::POINT mouse) {
    if (Has(layout.solo)) {
        const auto solo = m_client.GetSoloManagerRef();
        // Both the reference and the manager behind it may be null; the solo icon is then drawn in
        // its ordinary frame 0.
        const bool emergency = solo && *solo && (*solo)->IsEmergency();
        Icon(CAnimationSource::kSolo)
            .DrawFrame(dc, emergency ? 1 : 0, layout.solo.left, layout.solo.top, HoverAlpha(layout.solo, mouse));
    }
    if (Has(layout.muted)) {
        Icon(CAnimationSource::kMuted)
            .DrawCurrentFrame(dc, layout.muted.left, layout.muted.top, HoverAlpha(layout.muted, mouse));
    }
    if (Has(layout.outgoing)) {
        // Either icon is drawn into a zone that the layout sized from kOutgoingSetUp, so the two
        // should keep the same frame size.
        Icon(row.activity.outgoingConnected ? CAnimationSource::kOutgoingConnected : CAnimationSource::kOutgoingSetUp)
            .DrawCurrentFrame(dc, layout.outgoing.left, layout.outgoing.top, kOpaque);
    }
    if (Has(layout.incoming)) {
        Icon(CAnimationSource::kIncoming).DrawCurrentFrame(dc, layout.incoming.left, layout.incoming.top, kOpaque);
    }
    if (Has(layout.logo) && row.partner) {
        kit::PaintRowLogo(m_client, dc, row.partner, layout.logo);
    }
    if (row.flags.unread > 0 && Has(layout.newMessages)) {
        Icon(CAnimationSource::kNewMessages)
            .DrawCurrentFrame(dc, layout.newMessages.left, layout.newMessages.top,
                              HoverAlpha(layout.newMessages, mouse));
        // Drawn after the icon so that the number lies on top of it.
        kit::PaintNewMessagesCount(dc, layout.newMessages, row.flags.unread, m_fonts);
    }
    if (row.playState != RecentRowFacts::kNoButton && Has(layout.play)) {
        // The zone comes from the row's flags but the frame from playState, so the caller has to
        // fill both for the button to appear.
        m_play.DrawFrame(dc, row.playState == RecentRowFacts::kStop ? 1 : 0, layout.play.left, layout.play.top,
                         HoverAlpha(layout.play, mouse));
    }
}

// A picture's symbol in compact mode, else its thumbnail; a location's icon.
void RecentRowDrawing::PaintPicture(plat::HDC dc, const RecentRow& row, const RecentRowLayout& layout,
                                    plat::POINT mouse) {
    if (!Has(layout.picture)) {
        return;
    }
    // The message is dereferenced without a check here; Draw has already returned for a row
    // without one.
    if (row.message->IsLocation()) {
        Icon(m_compact ? CAnimationSource::kLocationSmall : CAnimationSource::kLocationLarge)
            .DrawFrame(dc, 0, layout.picture.left, layout.picture.top, HoverAlpha(layout.picture, mouse));
        return;
    }
    auto* image = dynamic_cast<CHistoryItemImage*>(row.message.get());
    if (!image) {
        return;
    }
    if (m_compact) {
        Icon(CAnimationSource::kPicture).DrawFrame(dc, 0, layout.picture.left, layout.picture.top, kOpaque);
        return;
    }
    // The cache is created with the first thumbnail, so a list that stays compact never builds
    // one. It is then kept for as long as this object lives.
    if (!m_pictures) {
        m_pictures = std::make_unique<CHistoryImageCache>(m_client.GetGallery());
    }
    kit::DrawFramedThumbnail(dc, m_pictures->Get(*image), layout.picture);
}

// The title in the bold font for an unanswered entry, and the second line after it (compact) or below it, behind
// the message-status icon; the second line only while more than 10 px are left for it.
void RecentRowDrawing::PaintTexts(plat::HDC dc, const RecentRow& row, const plat::RECT& text, bool grey) {
    // Selected before measuring, so that the width in compact mode is that of the bold title and
    // the second line does not run into it.
    if (row.unanswered && m_fonts.Bold()) {
        plat::SelectFont(dc, m_fonts.Bold());
    }
    const std::wstring title = kit::PrintableText(row.texts.title);
    plat::RECT measured{0, 0, 0, 0};
    plat::DrawText(dc, title, &measured, kMeasure);
    const int height = measured.bottom - measured.top;
    const int width = measured.right - measured.left;
    const int half = (height + 1) / 2;
    CAnimation& status = Icon(CAnimationSource::kMessageStatus);
    // A conversation passes no partner, which limits its status to sent or received even if a
    // participant was found.
    const int frame = MessageStatusFrame(*row.message, row.singlePartner ? row.partner : nullptr, row.activity);
    const int statusWidth = frame >= 0 ? status.GetFrameWidth() + 4 : 0;
    // Centres one line of text in compact mode or two in normal mode, with the height rounded up
    // to even. In a 40 px zone with a 15 px title, half is 8: compact starts 12 px down, normal 4
    // px.
    const int top = text.top + (text.bottom - text.top - (m_compact ? 2 : 4) * half) / 2;
    const int statusLine = m_compact ? top : top + height;
    if (frame >= 0) {
        status.DrawFrame(dc, frame, text.left, statusLine + (height - status.GetFrameHeight()) / 2, kOpaque);
    }
    // The status icon stands before the title in compact mode but before the second line in normal
    // mode, so only the compact title is moved right.
    plat::RECT titleRect{text.left + (m_compact ? statusWidth : 0), top, text.right, top + height};
    plat::DrawText(dc, title, &titleRect, kTextFormat);
    if (m_fonts.Regular()) {
        plat::SelectFont(dc, m_fonts.Regular());
    }
    plat::RECT second = m_compact ? plat::RECT{titleRect.left + width + 4, top, text.right, top + height}
                                  : plat::RECT{text.left + statusWidth, top + height, text.right, top + 2 * height};
    // With the right end at 200, a second line starting at 190 is dropped and one starting at 189
    // is drawn. In compact mode a long title therefore pushes it out altogether.
    if (second.left >= text.right - 10) {
        return;
    }
    // Set only now, since the title above has to be drawn in the colour chosen by PaintGround.
    if (grey) {
        plat::SetTextColor(dc, plat::GetSysColor(plat::COLOR_GRAYTEXT));
    }
    plat::DrawText(dc, kit::PrintableText(SecondLine(row)), &second, kTextFormat);
}

}  // namespace contactsui
