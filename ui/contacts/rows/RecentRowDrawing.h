#pragma once

#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"
#include "ui/contacts/rows/RecentRowFacts.h"
#include "ui/contacts/rows/RecentRowLayout.h"
#include "ui/contacts/rows/RecentRowTexts.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/rows/RowFonts.h"

class CClient;
class CHistoryImageCache;
class CHistoryItem;

namespace contactsui {

// One recents row as the tab derives it: the entry's latest message, its partner (none when not in the list), its
// texts and what it shows.
struct RecentRow {
    std::shared_ptr<CHistoryItem> message;
    std::shared_ptr<BUDDY_::CItem> partner;
    bool singlePartner = true;
    RecentRowFlags flags;
    RowActivity activity;
    bool unanswered = false;
    int playState = RecentRowFacts::kNoButton;
    RecentRowTexts texts;
};

// Paints recents rows with the contacts window's icon set and images of its own: the unanswered marker, the play
// button (play and stop) and the gallery thumbnails of picture rows. Names and texts of other users are drawn as
// they stand, never read as markup. The layer draws no visual styles: a selected row is filled with the highlight
// colour, a hot one with the window's colour mixed with it. Called on the UI thread.
class RecentRowDrawing {
public:
    static constexpr plat::BYTE kHoverAlpha = 200;

    RecentRowDrawing(CClient& client, CAnimationSource& icons);
    ~RecentRowDrawing();
    RecentRowDrawing(const RecentRowDrawing&) = delete;
    RecentRowDrawing& operator=(const RecentRowDrawing&) = delete;

    // Regular, bold and small fonts from the list's font.
    void SetFonts(plat::HFONT listFont, plat::HWND parent);
    // The marker and the play button from the branding's images.
    void LoadImages();
    // The pictures' sources from the language, else the built-in texts.
    void LoadTexts();
    void SetCompact(bool compact) { m_compact = compact; }
    bool IsCompact() const { return m_compact; }

    RecentRowLayout Layout(const plat::RECT& rect, const RecentRow& row);
    // Nothing without a DC or a message. `mouse` is in the list's client coordinates.
    void Draw(const RecentRow& row, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused, bool hot,
              plat::HWND list, plat::POINT mouse);

    // The row's second line with a picture's source after it.
    std::wstring SecondLine(const RecentRow& row) const;
    static RecentMessageKind KindOf(const CHistoryItem& message);
    // The frame of the message-status strip shown before the texts, -1 for none.
    static int MessageStatusFrame(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                                  const RowActivity& activity);
    // The status strip's frame: the partner's status, a channel's for a conversation, the unknown user's without.
    static int StatusFrame(const RecentRow& row);

private:
    void PaintGround(plat::HDC dc, const plat::RECT& rect, bool selected, bool hot);
    void PaintBadges(plat::HDC dc, const RecentRow& row, const RecentRowLayout& layout, plat::POINT mouse);
    void PaintPicture(plat::HDC dc, const RecentRow& row, const RecentRowLayout& layout, plat::POINT mouse);
    void PaintTexts(plat::HDC dc, const RecentRow& row, const plat::RECT& text, bool grey);
    CAnimation& Icon(int slot);

    CClient& m_client;
    CAnimationSource& m_icons;
    kit::RowFonts m_fonts;
    CAnimation m_marker;
    CAnimation m_play;
    std::unique_ptr<CHistoryImageCache> m_pictures;
    std::wstring m_camera;
    std::wstring m_gallery;
    bool m_compact = false;
};

}  // namespace contactsui
