#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/Colour.h"
#include "platform/ui/Messages.h"
#include "ui/conversation/history/HistoryTexts.h"

class CHistoryItem;

namespace conversation {

// What a history row's layout measures by: the contacts tab's margins and row height, the style and the sizes of
// the images a row may show.
struct HistoryRowMetrics {
    int horizontalMargin = 4;
    int verticalMargin = 2;
    int rowHeight = 0;
    // 1 compact, anything else normal.
    int style = 0;
    plat::SIZE imageSymbol{0, 0};
    plat::SIZE locationIcon{0, 0};
    plat::SIZE voiceFrame{0, 0};
    plat::SIZE playingMark{0, 0};
};

// Where a row's parts go within its rectangle; the icon and playing-mark rectangles are empty when the row has none.
struct HistoryRowLayout {
    plat::RECT text{};
    plat::RECT icon{};
    plat::RECT playing{};
};

constexpr std::uint32_t kDeliveryFailed = 0xFF0000;
constexpr std::uint32_t kIncomingPending = 255;

// Where a row's two texts go in its text rectangle: the status frame (when `statusFrame` is not empty) at the main
// line's left, the main text after it, and the secondary text under the main one (normal style) or after it on the
// same line (compact); `mainWidth` and `lineHeight` are the main text's measure with its trailing space. The
// secondary text is left out when it would start within 10 pixels of the right edge.
struct HistoryTextLines {
    plat::RECT statusFrame{};
    plat::RECT main{};
    plat::RECT secondary{};
    bool showsSecondary = false;
};
HistoryTextLines PlaceHistoryTexts(const plat::RECT& text, int style, int mainWidth, int lineHeight,
                                   plat::SIZE statusFrame);

// `fake` for the "Load full history" row; `playingRow` when the row's record is the replay's.
HistoryRowLayout LayOutHistoryRow(const CHistoryItem& item, bool fake, const plat::RECT& row,
                                  const HistoryRowMetrics& metrics, bool playingRow);
// The status a record's secondary text ends with (" - " and its word), empty for none.
std::wstring StatusSuffix(std::uint32_t status, const HistoryTexts& texts);
// The record's time text followed by its source, progress or status.
std::wstring SecondaryText(const CHistoryItem& item, const std::wstring& timeText, const HistoryTexts& texts);
// A channel message names an author other than the conversation's contact.
bool IsChannelMessage(const CHistoryItem& item);
// Whether the main line starts with a status-strip frame, and which.
bool HasStatusFrame(const CHistoryItem& item);
int StatusFrame(const CHistoryItem& item);
// An outgoing text or call alert whose delivery failed, which shows the failure mark.
bool ShowsFailureMark(const CHistoryItem& item);
// The tooltip of a row, empty for none.
std::wstring RowInfoTip(const CHistoryItem& item, const HistoryTexts& texts);
std::wstring AccessibleRowText(const CHistoryItem& item, const std::wstring& displayText, const std::wstring& timeText,
                               const HistoryAccessibleTexts& texts);
// The ground of a drop-highlighted row: 159 parts of the window colour to 96 of the highlight.
plat::COLORREF DropHighlightColour(plat::COLORREF window, plat::COLORREF highlight);

}  // namespace conversation
