/*
 * Declares the dialog that joins the contact-list tabs to the rest of the client. Calls from
 * outside come in through CContactsHost, and many of them go straight on to the tab in m_current.
 * The tabs call back through the ITabsCB part, where they share the snapshots, the search text and
 * the style flags kept here. Window messages enter at ProcessWindowMessage and end in the private
 * handlers, which are grouped by the source file that holds them.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/toolkit/window/CContainedWindow.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/contacts/frame/CTabIconManager.h"
#include "ui/contacts/frame/ContactMenuEntries.h"
#include "ui/contacts/frame/SavedSelection.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/kit/controls/CClearButton.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/tabs/CTabbedChildWindow.h"

class CContactDrawing;
class CContactsTabDlg;
class CLinkStatic;
class CMessageButton;

namespace BUDDY_ {
class CAdHoc;
}

// The contact area of the main window (template 117): from the top an optional promotion banner, an optional search
// bar, the tab strip with the contact-list tabs, and the push-to-talk button. It owns the tabs and what they share
// (row renderer, icon set, talk button), lays them out, keeps the search text, routes the tabs' requests to the
// controller, paints the signing-out splash, and in radio-gateway mode shows the gateway's status lines in place
// of the list area. Made by shared pointer; a borderless child dialog of the main window. UI thread, but for
// SetGatewayStatusText.
class CContactsTabbedDlg : public plat::CDialogImpl<CContactsTabbedDlg>,
                           public CContactsHost,
                           public CControlPositioner,
                           public CAnimationSource,
                           public std::enable_shared_from_this<CContactsTabbedDlg> {
public:
    static constexpr int kSearchField = 1128;
    static constexpr int kClearButton = 1327;
    static constexpr int kTalkButton = 1029;
    static constexpr int kBanner = 1481;
    // Messages private to this dialog, taken from the WM_USER range (0x0400 to 0x7FFF) that a
    // window class may use for itself: 0x046C is WM_USER + 108. Each needs its own number.
    static constexpr plat::UINT UM_REFRESH_TABS = 0x046C;
    static constexpr plat::UINT UM_RESUME_VOX = 0x046D;
    static constexpr plat::UINT UM_APPLY_SEARCH = 0x046E;
    static constexpr plat::UINT UM_RELAYOUT = 0x046F;
    static constexpr plat::WPARAM kResumeVoxW = 131;
    static constexpr plat::LPARAM kResumeVoxL = 121;
    // WM_TIMER brings the timer's id in wParam, which is how OnTimer can tell the two apart, so
    // they must differ.
    static constexpr plat::UINT_PTR kAnimationTimer = 1;
    static constexpr plat::UINT_PTR kSplashTimer = 2;

    // The dialogs some commands open; empty until their windows are built.
    struct ContactDialogs {
        // Test a function before calling it, as OnContactCommand does: an empty std::function
        // throws when called.
        std::function<void(const std::shared_ptr<BUDDY_::CAdHoc>&, plat::HWND owner)> RunAdHocWizard;
        std::function<void(const Item&, plat::HWND owner)> RunPlaybackGain;
    };
    struct Services {
        contactsui::ContactsServices contacts;
        ContactDialogs dialogs;
    };

    explicit CContactsTabbedDlg(const Services& services);
    // Defined out of line, because m_drawing is a unique_ptr to a class that is only
    // forward-declared here, and deleting it needs the complete type.
    ~CContactsTabbedDlg() override;
    CContactsTabbedDlg(const CContactsTabbedDlg&) = delete;
    CContactsTabbedDlg& operator=(const CContactsTabbedDlg&) = delete;

    // The window is made in a second step after the object. In the constructor no shared pointer
    // owns the object yet and shared_from_this() would throw, so whatever hands this dialog out as
    // a shared pointer has to wait until construction is over.
    plat::HWND Create(plat::HWND parent);

    // CClientDialog
    plat::SIZE GetInitialSize() override;
    plat::SIZE GetMinimumSize() override;
    void FocusDefaultControl() override;
    plat::HWND GetHwnd() override { return m_hWnd; }
    bool PreTranslateMessage(plat::MSG& message) override;
    void Show(bool show) override;
    void Refresh() override;
    void UpdateTexts() override;

    // CTabsHost and CContactsHost
    std::shared_ptr<CContactsTabDlgBase> GetCurrentTab() override { return m_current; }
    void SetCompactStyle(bool compact) override;
    void SetListAvailable(bool available) override;
    void SetContactsHint(bool first) override;
    void PostToRecents() override;
    void SetManager(bool manager) override;
    void SetSigningOut(bool signingOut) override;
    void SetGatewayStatusText(const std::wstring& text) override;
    void PressTalk(bool onLock, bool fromWindow) override;
    void ReleaseTalk(bool onLock, bool fromWindow) override;
    void ToggleTalk(bool onLock, bool fromWindow) override;
    void CancelTalk() override;
    void ResetTalkButton() override;
    void ShowContactsTab() override;
    void ShowSearchBar(bool show) override;
    bool IsSearchBarVisible() override { return m_searchVisible; }
    void SaveSelection() override;
    bool RestoreSelection() override;
    int GetViewKind() override;
    void OnSettingsChanged() override;
    void OnMixingModeChanged() override;
    void SetBanner(const std::wstring& text, bool closable) override;

    // IContactsActions: the current tab's, but for Redraw, SelectItem and RewindAnimations.
    void RepaintAll() override { m_current->RepaintAll(); }
    void OnItemChanged(const Item& item, int kind) override { m_current->OnItemChanged(item, kind); }
    void Redraw() override;
    Item GetFocusedItem() override { return m_current->GetFocusedItem(); }
    void GetSelectedItems(std::vector<Item>& items) override { m_current->GetSelectedItems(items); }
    // The results come back through the three references. A tab may leave them untouched, as
    // CAdHocsDlg does, so pass them in empty.
    void GetTalkTargets(std::set<Item>& targets, Item& soleGroup, Item& third, bool onlyAvailable) override {
        m_current->GetTalkTargets(targets, soleGroup, third, onlyAvailable);
    }
    bool SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool focusList,
                    bool synchronous) override;
    Item GetShownChannel() override { return m_current->GetShownChannel(); }
    bool ShowChannelUsers(const Item& channel) override { return m_current->ShowChannelUsers(channel); }
    void CloseChannelUsers() override { m_current->CloseChannelUsers(); }
    void RewindAnimations() override;

    // ITabsCB
    bool IsSigningOut() override { return m_signingOut; }
    // These three hand out the members themselves, not copies: a change made by one tab is seen by
    // the others, and a reference must not be kept beyond this dialog's life.
    Snapshot& GetContactsSnapshotRef() override { return m_snapshot; }
    Snapshot& GetCompanionRef() override { return m_companion; }
    Snapshot& GetThirdRef() override { return m_third; }
    void RebuildContactsSnapshot(const Item& channel, bool clear) override;
    void ShowContactMenu(const Item& item, const Item& channel, const std::wstring& userName, bool markAnswered,
                         plat::HWND tab, plat::POINT point) override;
    void BuildContactMenu(const Item& item, const std::wstring& userName, plat::HMENU menu) override;
    void BuildChannelMemberMenu(const Item& item, const Item& channel, plat::HMENU menu) override;
    void OnContactCommand(unsigned char flag, int command, const Item& item) override;
    bool ReturnToPreviousTab(const Item& item) override;
    // A hidden bar means no search, whatever m_searchText still holds: with L"ann" in it and the
    // bar hidden, the tabs get an empty text.
    std::wstring GetSearchText() override { return m_searchVisible ? m_searchText : std::wstring(); }
    void OnSearchKey(bool close) override;
    bool IsCompactStyle() override { return m_compact; }
    bool IsManager() override { return m_manager; }
    void ClearSearch() override;
    void RedrawAll() override;
    bool IsRestoringSelection() override { return m_restoring; }

    // The contacts tab, for the history window's CContactsCb view of it.
    const std::shared_ptr<CContactsTabDlg>& GetContactsTab() const { return m_contacts; }
    // Dereferences the pointer unchecked, so it may be called only once the button has been made.
    CMessageButton& GetTalkButton() { return *m_talkButton; }
    CTabbedChildWindow& GetTabFrame() { return m_tabFrame; }

    // As in ATL, mapId tells whose message this is: 0 for the dialog's own, 1 for those of the
    // search field, since m_searchSubclass is made with id 1.
    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    using Tab = std::shared_ptr<CContactsTabDlgBase>;

    // Set-up and the window's own messages (ContactsTabbedDlg.cpp).
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void SetUpControls();
    void SetUpTabs();
    // Handlers that name the last parameter can clear it to let the message go on to default
    // processing; those that leave it unnamed cannot.
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    // The nonzero answer tells Windows that the background needs no erasing, which avoids flicker.
    // OnPaint therefore has to cover whatever the child windows leave free.
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnCtlColorDlg(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSysColorChange(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnTabSelected(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnRefreshTabs(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void ForEachTab(const std::function<void(CContactsTabDlgBase&)>& call);
    Tab TabOf(plat::HWND window);
    void LoadSplashLogo();
    std::wstring Text(const char* key, const wchar_t* fallback) const;
    bool Post(plat::UINT message, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);

    // Layout (ContactsFrameLayout.cpp).
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnRelayout(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void Layout();
    plat::RECT SearchBarLayout(plat::RECT area);
    void PlaceTabFrame(const plat::RECT& area);
    void RegisterControls();
    void CheckOverlap();
    void UpdateTabStrip();
    void AfterLayoutChange();

    // Search and banner (ContactsFrameSearch.cpp).
    plat::LRESULT OnCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnApplySearch(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSearchFieldCode(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnBannerLink(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnBannerClose(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void OnSearchChanged();
    void OnClearSearch();
    void PlaceClearButton();
    void UpdateClearButton();
    void SetFieldMargin(bool room);
    // The height depends on the width, so it has to be asked for again when the dialog gets wider
    // or narrower.
    int BannerHeightFor(int width);

    // Painting (ContactsFramePaint.cpp).
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void PaintSplash(plat::HDC dc, const plat::RECT& client, plat::HBRUSH background);
    void PaintGateway(plat::HDC dc, const plat::RECT& client, plat::HBRUSH background);
    void FillBannerBands(plat::HDC dc, const plat::RECT& client, plat::HBRUSH background);
    plat::RECT SplashTextRect(plat::HDC dc, const plat::RECT& client);
    void StepSplash();
    void StepAnimations();

    // Push-to-talk (ContactsFrameTalk.cpp).
    bool OnTalkPress(int source);
    void OnTalkRelease();
    plat::LRESULT OnResumeVox(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);

    // The context menu and its commands (ContactMenu.cpp, ContactCommands.cpp).
    contactsui::ContactMenuContext MenuContext();
    // Reached from the default case of OnContactCommand, after its null check, so the item is
    // never null on that path.
    void OnItemCommand(int command, const Item& item);
    void ToggleFavourite(const Item& item);
    void LeaveConversation(const Item& item);
    void ConnectOrDisconnect(const Item& item);
    void ToggleMuteInChannel(const Item& item);
    void ToggleMute(const Item& item);
    void ShareImage(const Item& item);
    void OpenMap(const Item& item);

    // Selection across a sign-in (ContactsFrameSelection.cpp).
    bool RestoreVoxRecipients(const std::shared_ptr<CUserSettingsWin32>& settings);
    bool RestoreSaved();
    void SelectKeys(const std::vector<std::string>& keys, const Snapshot& from);

    // This and m_dialogs are constant values, not references: a function put into the caller's
    // Services after construction does not show up here.
    const contactsui::ContactsServices m_services;
    const ContactDialogs m_dialogs;
    // A reference, so the client has to outlive this dialog.
    CClient& m_client;
    CDlgTemplate<117> m_template;
    CTabbedChildWindow m_tabFrame;
    std::mutex m_gatewayLock;  // the gateway status text
    CAnimation m_splashLogo;
    CClearButton m_clearButton;
    std::array<std::wstring, 22> m_texts;
    // Its map holds shared pointers to the tabs added to it, so resetting the tab members below
    // does not by itself destroy those tabs.
    CTabIconManager m_tabIcons;
    std::shared_ptr<CMessageButton> m_talkButton;
    std::unique_ptr<CContactDrawing> m_drawing;
    // Kept under its own type, unlike the other tabs, because GetContactsTab hands it out as a
    // CContactsTabDlg.
    std::shared_ptr<CContactsTabDlg> m_contacts;
    Tab m_recents;
    Tab m_favourites;
    Tab m_adHocs;
    // The target of the forwarded IContactsActions calls. They do not test it for null, so it must
    // be set before the first of them and must not be reset while they can still come.
    Tab m_current;
    // The show-users command stores the tab it leaves here. The weak pointer does not keep that
    // tab alive, so lock() may give null.
    std::weak_ptr<CContactsTabDlgBase> m_previous;

    Snapshot m_snapshot;
    Snapshot m_companion;
    Snapshot m_third;
    // An optional, so that nothing saved differs from a saved but empty selection.
    std::optional<contactsui::SavedSelection> m_saved;
    plat::HWND m_searchField = nullptr;
    plat::CContainedWindow m_searchSubclass{this, 1};
    CLinkStatic* m_banner = nullptr;  // the window's own, gone with it
    plat::SIZE m_initialSize{0, 0};
    plat::RECT m_splashText{-1, -1, -1, -1};
    std::wstring m_searchText;
    // SetGatewayStatusText may run on any thread, so reading this needs m_gatewayLock just as
    // writing does.
    std::wstring m_gatewayText;
    int m_bannerHeight = 0;

    bool m_compact = false;
    bool m_bannerShown = false;
    bool m_signingOut = false;
    bool m_manager = false;
    bool m_historyEnabled = false;
    bool m_initialising = true;
    bool m_searchVisible = false;
    bool m_animating = false;
    bool m_voxResume = false;
    bool m_pressFromWindow = true;
    // Tabs see this through IsRestoringSelection, so every way out of a restore has to set it back
    // to false.
    bool m_restoring = false;
};
