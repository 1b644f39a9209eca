#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ClientTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"
#include "ui/contacts/rows/RowLayout.h"
#include "ui/kit/rows/ContactRowTexts.h"
#include "ui/kit/rows/RowFonts.h"

class CAnimation;
class CAnimationSource;
class CClient;
class ITabsCB;

namespace BUDDY_ {
class CItem;
}

// Draws one row of a contact list (contact, channel, group, conversation, meta contact), lays it out into zones,
// tracks the zone under the mouse and turns a click on a zone into the controller's action. Made by the contacts
// window and shared by its tabs; it owns no list and no window. Names, status messages and alert texts come from
// other users: they are drawn as they stand, never read as markup. Called on the UI thread.
class CContactDrawing {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    // `releaseTalkButton` lets the push-to-talk button go (without notification) when a row stops the last
    // recipient of the message.
    CContactDrawing(CClient& client, ITabsCB* host, CAnimationSource& icons, std::function<void()> releaseTalkButton);

    // Regular, bold and small fonts from the dialog font; the background brush from the parent's WM_CTLCOLORDLG.
    void SetFonts(plat::HFONT dialogFont, plat::HWND parent);
    plat::HFONT GetRegularFont() const { return m_fonts.Regular(); }
    plat::HFONT GetBoldFont() const { return m_fonts.Bold(); }
    plat::HFONT GetSmallFont() const { return m_fonts.Small(); }
    // The solo and new-messages markers from the language, else the built-in texts.
    void LoadTexts();
    void ReloadHistorySetting();
    void SetCompact(bool compact) { m_compact = compact; }
    bool IsCompact() const { return m_compact; }

    void Layout(const plat::RECT& row, const Item& item, const Item& shownChannel, bool showIndicators, bool full,
                bool showOutgoing, bool replayShown, bool solo, bool muted, RowLayout& layout) const;
    void BuildTexts(const Item& item, const Item& shownChannel, bool withMarkers, std::wstring& name,
                    std::wstring& status, CStatusRecord& record, bool& bold) const;
    void DrawItem(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row, bool selected,
                  bool focused, bool hot, bool live, bool dragImage, plat::HWND list);
    // Updates `hover` to the zone under `point`; the rows it left and entered are redrawn.
    void HitTest(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel, RowHover& hover);
    // True when a zone took the click; the status icon never does, whatever `allowIconClick` says.
    bool OnClick(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel, bool allowIconClick);
    bool OnDoubleClick(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel);

    // The row's flags as every caller of Layout derives them.
    bool IsReplayShown(const Item& item, bool selected) const;
    static bool IsSolo(const Item& item);
    static bool IsMuted(const Item& item, const Item& shownChannel);
    // The contact's own mute lifted, else the contact list's muted sets where the item has no list of its own.
    static void UnmuteContact(CClient& client, const Item& item);
    // A click on the solo badge: the emergency list in an emergency's solo mode, else the solo mode ends.
    static void OnSoloClick(CClient& client);
    // The status icon's frame in a strip of `frames`.
    static int GetStatusFrame(const Item& item, int frames);

private:
    struct ListRow {
        int index = -1;
        plat::RECT rect;
    };

    CAnimation& Strip() const;
    ListRow RowAt(plat::HWND list, plat::POINT point) const;
    bool IsSelectedRow(plat::HWND list, int index) const;
    void LiveLayout(const ListRow& row, plat::HWND list, const Item& item, const Item& shownChannel,
                    RowLayout& layout) const;
    bool IncomingShown(const Item& item, const Item& shownChannel) const;
    void Unmute(plat::HWND list, int index, const Item& item, const Item& shownChannel);
    void PaintRow(const Item& item, const Item& shownChannel, plat::HDC dc, const plat::RECT& row, bool selected,
                  bool hot, bool live, bool dragImage, plat::POINT mouse);
    void PaintBadges(plat::HDC dc, const Item& item, const Item& shownChannel, const RowLayout& layout, bool live,
                     bool dragImage, bool replayShown, plat::POINT mouse);

    CClient& m_client;
    ITabsCB* const m_host;
    CAnimationSource& m_icons;
    const std::function<void()> m_releaseTalkButton;
    kit::RowFonts m_fonts;
    bool m_history = false;
    bool m_compact = false;
    kit::RowMarkers m_markers;
};
