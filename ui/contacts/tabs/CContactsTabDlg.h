#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/lists/CContactsTabDlgBase.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/contacts/rows/RowLayout.h"
#include "ui/contacts/tabs/LogoTips.h"
#include "ui/contacts/tabs/TabListParts.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/controls/CODButton.h"
#include "ui/kit/lists/CContactsCb.h"

class CAnimationSource;
class CContactDrawing;

namespace BUDDY_ {
class CChannel;
class CChannelAdmins;
}  // namespace BUDDY_

// The contacts tab: every contact, channel and group of the snapshot its host keeps for it, in the snapshot's
// order, or the users of one channel (or the members of one group) under that channel's row as a header with a
// back button. The selection decides whom push-to-talk addresses: the tab allows the talk button for 1 to 1000
// recipients and, while voice activation runs and its state is saved, stores the selection as its recipients.
//
// A child dialog of template 1232, made and owned by the contacts window. Its list is an owner-data list: a rebuild
// sets the row count and the selection only, and rows are painted on demand from the snapshot, read under the
// tab's lock (selection requests and talk targets may come while the window rebuilds). A channel's role record is
// asked on the network job runner; its end reaches the tab through the UI-thread dispatcher while the tab still
// shows that channel. Used on the UI thread.
class CContactsTabDlg : public plat::CDialogImpl<CContactsTabDlg>,
                        public CContactsTabDlgBase,
                        public CContactsCb,
                        public CListViewHostDialog,
                        public std::enable_shared_from_this<CContactsTabDlg> {
public:
    static constexpr int kList = 1017;
    static constexpr int kNotice = 1010;
    static constexpr int kBack = 1113;
    static constexpr int kMixing = 1239;
    static constexpr plat::UINT UM_REBUILD = plat::WM_USER + 100;
    static constexpr plat::UINT UM_UPDATE_TALK = plat::WM_USER + 101;
    static constexpr plat::UINT UM_SELECT = plat::WM_USER + 102;
    static constexpr plat::UINT UM_SEARCH_KEY = plat::WM_USER + 103;
    static constexpr plat::UINT UM_REPAINT = plat::WM_USER + 104;
    static constexpr plat::UINT UM_ITEM_CHANGED = plat::WM_USER + 105;
    static constexpr plat::UINT UM_REOPEN_CHANNEL = plat::WM_USER + 106;
    static constexpr plat::WPARAM kSearchKeyCode = 153;
    static constexpr plat::LPARAM kEvenWhileWaiting = 119;
    static constexpr int kRemoveSolo = 32812;
    static constexpr int kExitEmergency = 32873;

    // What the tab presses and releases of the talk button the window owns.
    struct TalkButton {
        std::function<void()> press;
        std::function<void()> release;
        std::function<void(bool)> setTalkAllowed;
    };
    // Asks the load servers for the channel's role record; `done` gets the request's code (0 for success) on the
    // network job runner.
    using RoleRecordRequest =
        std::function<bool(const std::shared_ptr<BUDDY_::CChannel>&, std::function<void(int)> done)>;

    struct Services {
        contactsui::ContactsServices contacts;
        CContactDrawing* drawing = nullptr;
        CAnimationSource* icons = nullptr;
        TalkButton talkButton;
        RoleRecordRequest requestRoleRecord;
    };

    using Items = std::vector<Item>;
    using Snapshot = std::shared_ptr<BUDDY_::CBuddyListSnapshot>;

    CContactsTabDlg(const Services& services, ITabsCB& host);
    ~CContactsTabDlg() override;
    CContactsTabDlg(const CContactsTabDlg&) = delete;
    CContactsTabDlg& operator=(const CContactsTabDlg&) = delete;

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
    bool IsTabEnabled() override { return true; }
    int GetTabIconIndex() override { return -1; }
    std::wstring GetTitleText() override;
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
    Item GetShownChannel() override { return m_shownChannel; }
    bool ShowChannelUsers(const Item& channel) override;
    void CloseChannelUsers() override;
    void RewindAnimations() override {}

    // CContactsCb
    bool OnRowClick(int x, int y) override;
    bool OnRowDoubleClick(int, int) override { return false; }
    void OnMouseMove(int x, int y) override;
    void OnDrop(int) override {}
    void OnActivate(int index) override;
    void OnBack() override { CloseChannelUsers(); }
    void OnRightKey(int index) override;
    void OnHoldStart() override;
    void OnHoldEnd() override;
    std::string GetItemKey(int index) override;
    bool RefusesDropOnItems() override { return m_shownChannel != nullptr; }
    int GetRowHeight() override;
    int GetHorizontalMargin() override { return 4; }
    int GetVerticalMargin() override;
    void DrawRow(const Item& item, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused, bool hot,
                 bool live, bool dragImage, plat::HWND window) override;
    void DrawRowByKey(const std::string& key, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused,
                      bool hot, bool live, bool dragImage, plat::HWND window) override;
    void ShowContextMenu(int index, int x, int y, bool byMouse) override;
    bool IsReorderDrag() override { return false; }
    bool CanDrag(int) override { return false; }
    bool CanDropOn(int) override { return false; }

    // CListViewHostDialog
    void OnItemDoubleClick(int index, const plat::RECT& row, plat::POINT point) override;
    void OnContextMenu(int, int, bool) override {}
    void OnScrollTracking(bool tracking) override;
    plat::HWND GetParentHwnd() override { return m_hWnd; }
    int GetItemCount() override;
    std::wstring GetAccessibleName() override;
    std::wstring GetItemText(int index) override;

    // The mixing strip's text follows the controller's mixing mode.
    void OnMixingModeChanged();
    bool IsBusy() const { return m_busy; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    // What tells the list tabs apart that share this one's rows, keys, selection and talking: the template and its
    // list, the texts' section with the built-in ones, the image of the tab, and whether a search's only hit closes
    // the search bar or only leaves the field.
    struct Kind {
        plat::WORD templateId;
        int listId;
        const char* section;
        const wchar_t* title;
        int titleImage;
        const wchar_t* hint;
        const char* emptyKey;
        const wchar_t* empty;
        const wchar_t* notFound;
        bool hitClosesSearch;
    };

    CContactsTabDlg(const Services& services, ITabsCB& host, const Kind& kind);

    // The snapshot the rows are read from, and making it anew; under the tab's lock.
    virtual Snapshot& DisplayedSnapshot();
    virtual void RebuildSnapshot();
    // A search text is set and the notice should say that nothing was found.
    virtual bool IsSearching();

    Item ItemAt(int row);
    Items SelectedItems();
    void SelectOnly(int row, bool ensureVisible);
    plat::HWND List() const { return m_list.GetHwnd(); }
    CSimpleContactList& ListControl() { return m_list; }
    bool Post(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, plat::DWORD budget = 500);
    bool IsActive() const { return m_active; }
    bool IsHoldRunning() const { return m_hold.IsRunning(); }
    CClient& Client() const { return m_client; }

private:
    class RoleRecordWait;
    enum Tracking { kIdle = 0, kThumbDragged = 1, kRebuildPending = 2 };

    // Rebuilding, selecting and talking (ContactsTabRebuild.cpp).
    plat::LRESULT OnRebuild(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    bool WaitsForRoleRecord(plat::LPARAM lParam);
    void ApplySnapshot(const Items& collected, const Item& focused, bool signingOut);
    void AfterRebuild(bool signingOut);
    plat::LRESULT OnUpdateTalk(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSelect(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnItemChangedMessage(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    int RowOf(const Item& item);

    // The channel-users view and its role record (ContactsTabChannels.cpp).
    void RequestRoleRecord(const std::shared_ptr<BUDDY_::CChannel>& channel);
    void OnRoleRecordEnd(int code);
    void StopWaiting();
    plat::LRESULT OnReopenChannel(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void ConnectChannel(const Item& channel);
    bool OnHeaderClick(plat::POINT point);

    // The window itself (ContactsTabDlg.cpp).
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnSetCursor(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnCtlColorDlg(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSysColorChange(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnMeasureItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnNotify(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnLeftDown(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSearchKey(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnRepaint(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnFocusList(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void SetUpList();
    void SetUpMixingStrip();
    void Layout();
    void GrowBuffers();
    void PaintHeader(plat::HDC dc);
    void PaintFrame(plat::HDC dc);
    void SetBusy(bool busy);
    void UpdateTalk();
    void UpdateLogoTips();
    RowLayout LiveLayout(int row, const Item& item);
    Snapshot TakeSnapshot();
    std::wstring Text(std::string_view key, const wchar_t* fallback) const;

    const contactsui::ContactsServices m_services;
    CClient& m_client;
    CContactDrawing& m_drawing;
    CAnimationSource& m_icons;
    const TalkButton m_talkButton;
    const RoleRecordRequest m_requestRoleRecord;
    const Kind m_kind;
    const std::optional<plat::DialogTemplate> m_template;
    std::mutex m_lock;  // the host's snapshot and the pending selection request
    CSimpleContactList m_list;
    CODButton m_back;
    plat::SIZE m_initialSize{0, 0};

    Item m_shownChannel;
    std::weak_ptr<BUDDY_::CItem> m_menuItem;
    std::weak_ptr<BUDDY_::CItem> m_changedItem;
    struct SelectionRequest {
        Item item;
        bool deselectOthers = false;
        bool ensureVisible = false;
    } m_selectionRequest;
    RowHover m_hover;
    contactsui::LogoTips m_logoTips;
    std::shared_ptr<RoleRecordWait> m_roleWait;
    std::shared_ptr<BUDDY_::CChannelAdmins> m_roleRecord;
    bool m_roleRecordSettled = false;  // the request for the shown channel ended, with or without the record

    bool m_active = false;
    bool m_listAvailable = false;
    bool m_busy = false;
    contactsui::HoldPress m_hold;
    int m_tracking = kIdle;
    bool m_compact = false;
    bool m_polyphony = false;
    plat::RECT m_header{0, 0, 0, 0};
    THEMES::OFFSCREEN::CMemorySurface m_headerBuffer;
    int m_mixingHeight = 0;
};
