/*
 * Works out how a history row looks without drawing it: where its parts go, which status frame and
 * texts it gets, and its drop colour. LayOutHistoryRow divides the row into text, icon and playing
 * mark, and the text rectangle it yields is of the kind PlaceHistoryTexts splits into lines. The
 * functions keep no state; they depend on the item and on the metrics and texts handed in.
 */
#include "ui/conversation/history/HistoryRows.h"

#include <algorithm>

#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemImage.h"

namespace conversation {

namespace {

constexpr int kMaxPictureWidth = 80;
constexpr int kLeastSecondaryWidth = 10;
constexpr std::uint32_t kSending = 0x04;
constexpr std::uint32_t kSent = 0x08;
constexpr std::uint32_t kDelivered = 0x10;
constexpr std::uint32_t kViewed = 0x20;

// Normal style gives an image a box twice as wide as high, capped at 80: a row height of 40 gives
// 72 × 36, and one of 60 gives 80 × 56. Text shares the voice frame's size, so text and audio rows
// end their text at the same place.
plat::SIZE IconSize(const CHistoryItem& item, const HistoryRowMetrics& metrics) {
    if (item.IsImage()) {
        if (metrics.style == 1) {
            return metrics.imageSymbol;
        }
        const int height = metrics.rowHeight - 4;
        return {std::min(2 * height, kMaxPictureWidth), height};
    }
    if (!item.IsText() && !item.IsAudio()) {
        return metrics.locationIcon;
    }
    return metrics.voiceFrame;
}

// w × h ending at `right`, centred on the row's height.
plat::RECT CentredAt(int right, plat::SIZE size, const plat::RECT& row) {
    const int top = row.top + (row.bottom - row.top - size.cy) / 2;
    return {right - size.cx, top, right, top + size.cy};
}

// Halved and rounded down, below zero too.
int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

int Channel(plat::COLORREF colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

}  // namespace

HistoryRowLayout LayOutHistoryRow(const CHistoryItem& item, bool fake, const plat::RECT& row,
                                  const HistoryRowMetrics& metrics, bool playingRow) {
    HistoryRowLayout layout;
    const int h = metrics.horizontalMargin;
    const int v = metrics.verticalMargin;
    if (fake) {
        layout.text = {row.left + h, row.top + v, row.right - h, row.bottom - v};
        return layout;
    }
    // Parts are taken off the right edge one by one. With a margin of 4, a row from 0 to 200 and a
    // 16-wide icon, the icon spans 180 to 196 and the text 8 to 180; a 10-wide playing mark then
    // takes 170 to 180 and the text ends at 170.
    layout.text = {row.left + 2 * h, row.top + v, row.right - h, row.bottom - v};
    layout.icon = CentredAt(layout.text.right, IconSize(item, metrics), row);
    layout.text.right = layout.icon.left;
    if (playingRow) {
        layout.playing = CentredAt(layout.icon.left, metrics.playingMark, row);
        layout.text.right = layout.playing.left;
    }
    return layout;
}

HistoryTextLines PlaceHistoryTexts(const plat::RECT& text, int style, int mainWidth, int lineHeight,
                                   plat::SIZE statusFrame) {
    const int h = lineHeight;
    // The line height is rounded up to even before centring. In normal style, a height of 15
    // counts as 32 for two lines, so text from 2 to 38 starts at 4. A style other than 0 or 1
    // stays at the top.
    int top = text.top;
    if (style == 1) {
        top = (text.bottom - ((h + 1) / 2) * 2 - text.top) / 2 + text.top;
    } else if (style == 0) {
        top = (text.bottom - ((h + 1) / 2) * 4 - text.top) / 2 + text.top;
    }
    HistoryTextLines lines;
    int left = text.left;
    if (statusFrame.cx > 0) {
        // A frame taller than the line gets a negative offset and starts above it: height 18 on a
        // line of 15 starts 1 pixel higher.
        const int frameTop = top + FloorHalf(h - statusFrame.cy + 1);
        lines.statusFrame = {left, frameTop, left + statusFrame.cx, frameTop + statusFrame.cy};
        left += statusFrame.cx + 4;
    }
    lines.main = {left, top, text.right, top + h};
    // In normal style the second line starts at the text's left edge, under the status frame and
    // not under the main text.
    lines.secondary = style == 1 ? plat::RECT{left + mainWidth, top, text.right, top + h}
                                 : plat::RECT{text.left, top + h, text.right, top + 2 * h};
    // With a right edge of 200, a start at 189 is shown and one at 190 is not.
    lines.showsSecondary = lines.secondary.left < text.right - kLeastSecondaryWidth;
    return lines;
}

std::wstring StatusSuffix(std::uint32_t status, const HistoryTexts& texts) {
    if ((status & kDeliveryFailed) == kDeliveryFailed) {
        return L" - " + texts.failed;
    }
    // The furthest stage comes first, because several bits may be set together: 0x18 holds sent
    // and delivered and reads " - delivered".
    for (const auto& [bit, text] : {std::pair{kViewed, &texts.viewed}, std::pair{kDelivered, &texts.delivered},
                                    std::pair{kSent, &texts.sent}, std::pair{kSending, &texts.sendingStatus}}) {
        if ((status & bit) != 0) {
            return L" - " + *text;
        }
    }
    return {};
}

// An outgoing camera picture with status 0x10 and the time "10:15" reads "10:15  from camera -
// delivered" in the built-in English. Incoming pictures get no status, and audio gets a suffix
// just while it is in progress.
std::wstring SecondaryText(const CHistoryItem& item, const std::wstring& timeText, const HistoryTexts& texts) {
    std::wstring text = timeText;
    if (const auto* image = dynamic_cast<const CHistoryItemImage*>(&item)) {
        if (image->GetSource() == CHistoryItemImage::kCamera) {
            text += texts.fromCamera;
        } else if (image->GetSource() == CHistoryItemImage::kLibrary) {
            text += texts.fromGallery;
        }
        if (!item.IsIncoming()) {
            text += StatusSuffix(item.GetDeliveryStatus(), texts);
        }
    } else if (item.IsAudio()) {
        if (item.IsInProgress()) {
            text += L" - " + (item.IsIncoming() ? texts.receiving : texts.sending);
        }
    } else if (item.IsText()) {
        text += StatusSuffix(item.GetDeliveryStatus(), texts);
    }
    return text;
}

bool IsChannelMessage(const CHistoryItem& item) {
    const std::wstring author = item.GetAuthorName();
    return item.IsChannel() && !author.empty() && !IsEqualNoCase(author, item.GetContactName());
}

bool HasStatusFrame(const CHistoryItem& item) {
    return item.IsAudio() || item.IsImage() || item.IsText() || item.IsLocation();
}

// Channel messages are settled first, by direction alone, so their delivery state does not count.
// Since 0 is a real frame, it cannot stand for "none"; HasStatusFrame answers that.
int StatusFrame(const CHistoryItem& item) {
    if (IsChannelMessage(item)) {
        return item.IsIncoming() ? 0 : 1;
    }
    if (!item.IsIncoming()) {
        return item.IsStatusSettled() ? 1 : 3;
    }
    return item.GetDeliveryStatus() == kIncomingPending ? 2 : 0;
}

// Needs the status to equal kDeliveryFailed exactly, while StatusSuffix accepts further bits
// beside it.
bool ShowsFailureMark(const CHistoryItem& item) {
    return (item.IsText() || item.IsAudio()) && !item.IsIncoming() && item.GetDeliveryStatus() == kDeliveryFailed;
}

std::wstring RowInfoTip(const CHistoryItem& item, const HistoryTexts& texts) {
    return item.IsText() && item.GetDeliveryStatus() == kDeliveryFailed ? texts.deliveryFailed : std::wstring();
}

std::wstring AccessibleRowText(const CHistoryItem& item, const std::wstring& displayText, const std::wstring& timeText,
                               const HistoryAccessibleTexts& texts) {
    std::wstring text;
    if (item.IsIncoming()) {
        if (!item.IsRead()) {
            text = texts.unread + L" ";
        }
        text += texts.from;
    } else {
        text = texts.to;
    }
    return text + L" " + displayText + L" " + timeText;
}

// The weights add up to 255, so a channel cannot exceed 255 and spill into the next one. Each
// product is rounded down on its own: 100 mixed with 100 gives 62 + 37 = 99.
plat::COLORREF DropHighlightColour(plat::COLORREF window, plat::COLORREF highlight) {
    const auto mix = [&](int shift) {
        return static_cast<plat::COLORREF>(Channel(window, shift) * 159 / 255 + Channel(highlight, shift) * 96 / 255)
               << shift;
    };
    return mix(0) | mix(8) | mix(16);
}

}  // namespace conversation
