#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/lists/CContactsTabDlgBase.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/contacts/rows/RecentRowDrawing.h"
#include "ui/contacts/rows/RecentRowFacts.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/CSelectBuddy.h"
#include "ui/contacts/tabs/LogoTips.h"
#include "ui/contacts/tabs/RecentReplay.h"
#include "ui/contacts/tabs/RecentTabTexts.h"
#include "ui/contacts/tabs/RecentsFeed.h"
#include "ui/contacts/tabs/TabListParts.h"
#include "ui/contacts/tabs/UnansweredBar.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/lists/CContactsCb.h"

class CAnimationSource;
class CHistoryManager;
class CLinkStatic;
class CMessageFromHistory;
class CRecentItem;
class ISoundBufferPlayCallbackDefaultImpl;

namespace MESSAGING {
class CMessageBase;
}

// The recents tab: one row per recent conversation, newest first, from which the user answers whoever spoke last.
// The selection becomes the push-to-talk target as in the contacts tab; a row's button plays and stops the
// conversation's unanswered voice message; a bar at the bottom counts the unanswered conversations, its count a
// link to the oldest of them, beside a link that dismisses them all.
//
// A child dialog of template 1231, made and owned by the contacts window. The rows are read from the tab's own copy
// of the recents, which the history store feeds on its worker and the tab publishes on the UI thread, and are drawn
// from contacts looked up in a contact snapshot of the tab's own, never the one the contacts tab shows. The
// history worker and the audio side reach the tab only through the UI-thread dispatcher. Used on the UI thread.
class CRecentTabDlg : public plat::CDialogImpl<CRecentTabDlg>,
                      public CContactsTabDlgBase,
                      public CContactsCb,
                      public CListViewHostDialog,
                      public std::enable_shared_from_this<CRecentTabDlg> {
public:
    static constexpr int kList = 1112;
    static constexpr int kNotice = 1010;
    static constexpr int kCountLink = 1375;
    static constexpr int kDismissLink = 1376;
    static constexpr plat::UINT UM_RECENTS_CHANGED = plat::WM_USER + 38;
    static constexpr plat::UINT UM_RECENTS_RELOAD = plat::WM_USER + 40;
    static constexpr plat::UINT UM_RECENTS_REPAINT = plat::WM_USER + 41;
    static constexpr plat::UINT UM_RECENTS_REDRAW_ITEMS = plat::WM_USER + 42;
    static constexpr plat::UINT UM_RECENTS_UNANSWERED = plat::WM_USER + 43;
    static constexpr plat::UINT UM_RECENTS_REFRESH = plat::WM_USER + 100;
    static constexpr plat::UINT UM_RECENTS_SELECTION = plat::WM_USER + 101;
    static constexpr plat::UINT UM_RECENTS_SELECT_PENDING = plat::WM_USER + 102;
    static constexpr plat::UINT UM_RECENTS_SEARCH_KEY = plat::WM_USER + 103;
    static constexpr plat::WPARAM kSearchKeyCode = 153;
    static constexpr plat::UINT_PTR kAgeTimer = 20000;
    static constexpr plat::UINT kAgePeriodMs = 20000;
    static constexpr int kRemoveRecent = 32765;
    static constexpr int kMarkAnswered = 32766;
    static constexpr int kTalkToAuthor = 32767;
    static constexpr int kFailureSound = 4;

    struct Services {
        contactsui::ContactsServices contacts;
        CAnimationSource* icons = nullptr;
        CContactsTabDlg::TalkButton talkButton;
    };

    using Entry = std::shared_ptr<CRecentItem>;
    using Items = std::vector<Item>;

    CRecentTabDlg(const Services& services, ITabsCB& host);
    ~CRecentTabDlg() override;
    CRecentTabDlg(const CRecentTabDlg&) = delete;
    CRecentTabDlg& operator=(const CRecentTabDlg&) = delete;

    plat::HWND Create(plat::HWND parent);

    // CClientDialog
    plat::SIZE GetInitialSize() override { return m_initialSize; }
    plat::SIZE GetMinimumSize() override { return m_initialSize; }
    void FocusDefaultControl() override;
    plat::HWND GetHwnd() override { return m_hWnd; }
    bool PreTranslateMessage(plat::MSG& message) override;
    void Show(bool show) override;
    void Refresh() override;
    void UpdateTexts() override;

    // CContactsTabDlgBase
    int GetTitle(std::wstring& title) override;
    bool IsTabEnabled() override { return false; }
    int GetTabIconIndex() override { return m_bar.GetTabIconIndex(m_active); }
    std::wstring GetTitleText() override { return m_texts.title; }
    void SetCompactStyle(bool compact) override;
    void SetListAvailable(bool available) override { m_listAvailable = available; }
    void SetSigningOut(bool signingOut) override;
    void UpdateEmptyNotice() override;
    void Activate() override;
    void Deactivate() override;
    void GetActivity(unsigned char flags[3], unsigned char scratch[3]) override;

    // IContactsActions
    void RepaintAll() override;
    void OnItemChanged(const Item& item, int kind) override;
    void Redraw() override;
    Item GetFocusedItem() override;
    void GetSelectedItems(std::vector<Item>& items) override;
    void GetTalkTargets(std::set<Item>& targets, Item& soleGroup, Item& third, bool onlyAvailable) override;
    bool SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool focusList,
                    bool synchronous) override;
    Item GetShownChannel() override { return nullptr; }
    bool ShowChannelUsers(const Item&) override { return false; }
    void CloseChannelUsers() override {}
    void RewindAnimations() override {}

    // CContactsCb
    bool OnRowClick(int x, int y) override;
    bool OnRowDoubleClick(int, int) override { return false; }
    void OnMouseMove(int x, int y) override;
    void OnDrop(int) override {}
    void OnActivate(int) override {}
    void OnBack() override {}
    void OnRightKey(int index) override;
    void OnHoldStart() override;
    void OnHoldEnd() override;
    std::string GetItemKey(int) override { return {}; }
    bool RefusesDropOnItems() override { return false; }
    int GetRowHeight() override;
    int GetHorizontalMargin() override { return 4; }
    int GetVerticalMargin() override { return m_compact ? 4 : 2; }
    void DrawRow(const Item& item, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused, bool hot,
                 bool live, bool dragImage, plat::HWND window) override;
    void DrawRowByKey(const std::string&, plat::HDC, const plat::RECT&, bool, bool, bool, bool, bool,
                      plat::HWND) override {}
    void ShowContextMenu(int index, int x, int y, bool byMouse) override;
    bool IsReorderDrag() override { return false; }
    bool CanDrag(int) override { return false; }
    bool CanDropOn(int) override { return false; }

    // CListViewHostDialog
    void OnItemDoubleClick(int index, const plat::RECT& row, plat::POINT point) override;
    void OnContextMenu(int, int, bool) override {}
    void OnScrollTracking(bool) override {}
    plat::HWND GetParentHwnd() override { return m_hWnd; }
    int GetItemCount() override;
    std::wstring GetAccessibleName() override { return m_texts.hint; }
    std::wstring GetItemText(int index) override;

    // The history setting read again (the settings changed).
    void ReloadHistorySetting();
    // The row's entry, none out of range.
    Entry EntryAt(int row) const;
    // The key of the entry whose message plays or is being prepared; empty for none.
    const std::string& GetPlayingKey() const { return m_replay.GetKey(); }
    const std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl>& GetEndForwarder() const { return m_forwarder; }
    int GetBarHeight() const { return m_bar.GetHeight(); }
    // The zones of a row as a click or the mouse finds them.
    RecentRowLayout LiveLayout(int row);
    // The texts a row is painted with; empty out of range.
    contactsui::RecentRowTexts GetRowTexts(int row);
    // The row's entry is unanswered under the settings' mode.
    bool IsRowUnanswered(int row);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // The zone of a row the mouse is over.
    struct Hover {
        int index = -1;
        bool outgoing = false;
        bool incoming = false;
        bool newMessages = false;
        bool replay = false;
        bool solo = false;
        bool muted = false;
        bool play = false;
        bool picture = false;

        bool operator==(const Hover&) const = default;
    };

    // The window itself (RecentTabDlg.cpp).
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnCtlColorDlg(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSysColorChange(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnMeasureItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnNotify(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnLink(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnReload(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnRepaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnRedrawItems(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSearchKey(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnFocusList(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void SetUpList();
    void SetUpLinks();
    void Layout();
    void ForceResize();
    void PaintFrame(plat::HDC dc);
    bool Post(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    plat::HWND List() const { return m_list.GetHwnd(); }

    // The list and its selection (RecentTabList.cpp).
    plat::LRESULT OnRefresh(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSelection(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSelectPending(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnUnanswered(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    void Register();
    void Unregister();
    void OnFeedChanged();
    void PostRefreshOnce();
    int ApplyFeed(bool signingOut);
    void RestoreSelection(const std::vector<std::string>& selected, const std::string& focused);
    void UpdateTalk();
    void SelectOldestUnanswered();
    void Dismiss();
    std::vector<int> SelectedRows() const;
    std::vector<std::string> RowKeys() const;
    std::wstring EntryText(const Entry& entry);
    const std::map<std::wstring, std::wstring>& DisplayNames();

    // The rows (RecentTabRows.cpp).
    contactsui::RecentRow BuildRow(const CRecentItem& entry, bool selected, bool hot);
    plat::RECT RowRect(int row) const;
    bool IsSelected(int row) const;
    bool ClickZone(const CRecentItem& entry, const contactsui::RecentRow& row, const RecentRowLayout& layout,
                   plat::POINT point);
    bool ClickWithoutPartner(const CRecentItem& entry, const plat::RECT& rect, plat::POINT point);
    void OpenPicture(const CHistoryItem& message, const Item& partner);
    void UpdateTooltips();
    void RunCommand(int id);
    Entry MenuEntry(Item& partner);

    // Playing an unanswered voice message (RecentTabPlay.cpp).
    bool OnPlayClick(const CRecentItem& entry, const Item& partner);
    void StopPlaying();
    void OnReplayReady(std::uint64_t request, const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed);
    void Play(std::shared_ptr<CMessageFromHistory> message);
    void OnPlayFinished();
    void DisableForwarder();

    const contactsui::ContactsServices m_services;
    CClient& m_client;
    CAnimationSource& m_icons;
    const CContactsTabDlg::TalkButton m_talkButton;
    const std::optional<plat::DialogTemplate> m_template;
    CSimpleContactList m_list;
    plat::SIZE m_initialSize{0, 0};
    std::mutex m_lock;  // the pending selection request
    contactsui::CSelectBuddy m_select;

    std::shared_ptr<contactsui::RecentsFeed> m_feed;
    std::weak_ptr<CHistoryManager> m_registered;
    bool m_isRegistered = false;
    std::shared_ptr<BUDDY_::CBuddyListSnapshot> m_contacts;
    std::optional<std::map<std::wstring, std::wstring>> m_names;  // none when stale
    contactsui::RecentTabTexts m_texts;
    contactsui::RecentRowFacts m_facts;
    contactsui::RecentRowDrawing m_drawing;
    contactsui::UnansweredBar m_bar;
    CLinkStatic* m_countLink = nullptr;
    CLinkStatic* m_dismissLink = nullptr;
    int m_dismissWidth = 0;
    contactsui::LogoTips m_logoTips;
    Hover m_hover;

    std::weak_ptr<CRecentItem> m_menuEntry;
    std::weak_ptr<BUDDY_::CItem> m_menuPartner;
    std::wstring m_menuAuthor;

    contactsui::RecentReplay m_replay;
    std::shared_ptr<CMessageFromHistory> m_message;
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> m_forwarder;

    bool m_active = false;
    bool m_listAvailable = false;
    bool m_compact = false;
    bool m_historyOn = false;
    contactsui::HoldPress m_hold;
};
