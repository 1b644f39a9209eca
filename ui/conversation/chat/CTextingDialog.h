#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/CucooClock.h"
#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "platform/webview/CreateWebView.h"
#include "ui/conversation/chat/COrvanExternalObject.h"
#include "ui/conversation/chat/CTextingDropTarget.h"
#include "ui/conversation/chat/CTextingTabIconManager.h"
#include "ui/conversation/chat/ChatRenderContext.h"
#include "ui/conversation/chat/ScriptCall.h"
#include "ui/conversation/chat/TextingConversations.h"
#include "ui/conversation/chat/TextingHistoryListener.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/controls/CODButton.h"
#include "ui/kit/controls/CSplitterWindow.h"
#include "ui/kit/controls/CThemedBitmapButton.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/tabs/CTabbedChildWindow.h"

class CClient;
class CHistoryManager;
class CMessageFromHistory;
class CUserSettingsWin32;
class ISoundBufferPlayCallbackDefaultImpl;
namespace kit {
class UiThread;
}
namespace BUDDY_ {
class CBuddyList;
class CItem;
}  // namespace BUDDY_

// The chat window (template 412): the page of the current conversation in a web view above the input box, the
// conversations' tab strip with its list button above, and below the hint line and the Image, Alert and Send
// buttons. It sends what the user types, a call alert with it or a picture to the current contact, also from a
// picture file or a text dropped on the input box; the page's calls come back through window.external. The close
// box, Escape and the window manager's close hide it, keeping the conversations; commands 1031 and 1032 destroy it.
// It holds a tab per open conversation and follows the history through its listener, which it registers with the
// history manager while it lives: the history's notifications reach it on the UI thread.
// Made by shared pointer; a modeless top-level window owned by the main window. UI thread, but for
// OnContactChanged.
class CTextingDialog : public plat::CDialogImpl<CTextingDialog>,
                       public plat::CMessageFilter,
                       public IOrvanExternalHost,
                       public ITextingDropHost,
                       public ITextingHistoryView,
                       public std::enable_shared_from_this<CTextingDialog> {
public:
    static constexpr plat::WORD IDD = 412;
    static constexpr int kBrowserPlaceholder = 1454;
    static constexpr int kTemplateBox = 1455;
    static constexpr int kSend = 1456;
    static constexpr int kAlert = 1457;
    static constexpr int kImage = 1458;
    static constexpr int kConversationList = 1459;
    static constexpr int kHintLine = 1013;
    static constexpr int kInputBox = 1460;
    static constexpr int kDestroyFirst = 1031;
    static constexpr int kDestroySecond = 1032;
    static constexpr int kMinimumWidth = 300;
    static constexpr int kZoomStep = 10;
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 1000;
    // The conversation list's items, one per open conversation.
    static constexpr int kFirstListItem = 0x7F00;
    static constexpr int kLastListItem = 0x7FFF;
    static constexpr int kPlaybackRequest = 0;
    static constexpr int kStopPlaybackRequest = 255;

    static constexpr plat::UINT UM_CHAT_ZOOM_LINK = plat::WM_USER + 16;
    static constexpr plat::UINT UM_CHAT_SELECT_CONVERSATION = plat::WM_USER + 18;
    static constexpr plat::UINT UM_CHAT_APPLY_ZOOM = plat::WM_USER + 288;
    static constexpr plat::UINT UM_CHAT_TAB_BAR = plat::WM_USER + 289;
    static constexpr plat::UINT UM_CHAT_CLOSE_CONVERSATION = plat::WM_USER + 290;
    static constexpr plat::UINT UM_CHAT_RELOAD_PAGE = plat::WM_USER + 292;
    static constexpr plat::UINT UM_CHAT_INSTALL_UI_HANDLER = plat::WM_USER + 293;
    static constexpr plat::UINT UM_CHAT_PLAYBACK_REQUEST = plat::WM_USER + 296;
    static constexpr plat::UINT UM_CHAT_PLAYBACK_STARTED = plat::WM_USER + 304;
    static constexpr plat::UINT UM_CHAT_ACTIVATE = plat::WM_USER + 308;
    static constexpr plat::UINT UM_CHAT_LOAD_OLDER = plat::WM_USER + 310;
    static constexpr plat::UINT UM_CHAT_OPEN_AT_ITEM = plat::WM_USER + 311;

    struct Services {
        CClient* client = nullptr;
        std::shared_ptr<CUserSettingsWin32> settings;
        std::function<std::shared_ptr<BUDDY_::CBuddyList>()> buddyList;
        std::function<std::shared_ptr<CHistoryManager>()> historyManager;
        // Makes the page's view: plat::CreateWebView in the program.
        plat::WebViewFactory webView;
        // Opens a link of a message outside the program: OpenUrl in the program.
        std::function<void(const std::wstring& url)> openUrl;
        // The zoom dialog over `owner` for the view; empty until it is built.
        std::function<void(plat::HWND owner, plat::IWebView& view)> zoomDialog;
        // The UI-thread dispatcher, which outlives the window.
        kit::UiThread* uiThread = nullptr;
    };

    explicit CTextingDialog(const Services& services);
    ~CTextingDialog() override;
    CTextingDialog(const CTextingDialog&) = delete;
    CTextingDialog& operator=(const CTextingDialog&) = delete;

    // Made hidden, owned by `owner`; null when it could not be made.
    plat::HWND Create(plat::HWND owner);

    // Adds the contact's conversation (its tab marked unread) when it has none; with `activate`, or when no
    // conversation is current, it becomes the current one, else a conversation not current is only marked unread.
    void OpenConversation(const std::shared_ptr<BUDDY_::CItem>& contact, bool activate);
    // Adds the contact's conversation when it has none and makes it the current one.
    void ShowConversation(const std::shared_ptr<BUDDY_::CItem>& contact);
    // Opens the item's conversation at the item: up to a page of messages before it and every one from it on.
    void OpenConversationAtItem(const std::shared_ptr<CHistoryItem>& item, bool flag);
    // The contact list changed the contact; any thread.
    void OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact);
    // The current conversation's key, empty while the window is hidden.
    std::string GetViewedConversation() const;
    plat::IWebView* GetWebView() const { return m_view.get(); }
    plat::HWND GetInputBox() const { return m_inputBox; }
    const CLinkStatic* GetHintLine() const { return m_hint; }
    const std::shared_ptr<CTextingDropTarget>& GetDropTarget() const { return m_dropTarget; }
    int GetSplitterPos() const { return m_splitter.GetSplitterPos(); }
    int GetZoom() const { return m_zoom; }
    const conversation::TextingConversations& GetConversations() const { return m_conversations; }
    CTabbedChildWindow& GetTabs() { return m_tabs; }
    const std::shared_ptr<TextingHistoryListener>& GetHistoryListener() const { return m_listener; }
    // The playing message's end-of-playback forwarder, which the audio side tells of its end on its own thread;
    // null before the first replay.
    const std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl>& GetEndForwarder() const { return m_forwarder; }

    // Every message of the UI thread's loop goes to the window's dialog manager first.
    bool PreTranslateMessage(plat::MSG* msg) override;

    // IOrvanExternalHost
    void RequestPlayback(const std::string& historyId) override;
    void RequestInteractive(const std::string& historyId, bool inBrowser) override;
    void RequestStopPlayback() override;
    void LoadOlderPage() override;
    void OpenEmbeddedLink(const std::wstring& url) override;
    void OnHeartBeat() override;

    // ITextingDropHost
    conversation::TextingPermissions GetPermissions() override;
    void ShareImage(const std::wstring& path) override;
    bool SetDraft(const std::wstring& text) override;

    // ITextingHistoryView, on the UI thread through the listener.
    void OnReplayReady(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override;
    void OnReadStateChanged(const std::shared_ptr<CHistoryItem>& item, bool read) override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // Set-up and life cycle (TextingDialog.cpp).
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void SetUpButtons();
    void ReadLayout();
    void CreateInputBox();
    void LoadTexts();
    void ShowHint();
    void Listen();
    void StopListening();
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    void OnFinalMessage(plat::HWND) override;
    plat::LRESULT OnShowWindow(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnSysCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnHide(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnDestroyCommand(plat::WORD, plat::WORD, plat::HWND, bool&);
    void HideToOwner();

    // Layout and painting (TextingDialogLayout.cpp).
    void PlaceControls();
    void AnchorControls();
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnSizing(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnGetMinMaxInfo(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);

    // The web view (TextingDialogBrowser.cpp).
    void CreateBrowser();
    plat::WebViewEvents BrowserEvents();
    void OnDocumentComplete(const std::string& uri);
    plat::LRESULT OnInstallUiHandler(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnApplyZoom(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnZoomLink(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void StepZoom(int notches);
    void CallScript(const conversation::ScriptCall& call);
    void BuildPage();

    // Conversations (TextingDialogConversation.cpp).
    std::shared_ptr<CTextingTabSettings> AddConversation(const std::shared_ptr<BUDDY_::CItem>& contact, bool unread);
    void SelectConversation(const std::string& key);
    void SwitchTo(const std::string& key);
    void MarkShownRead();
    void RedrawTabs();
    std::shared_ptr<BUDDY_::CItem> FindContact(const std::string& key);
    plat::LRESULT OnSelectConversation(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnCloseConversation(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnOpenAtItem(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void ApplyContactChange(const std::string& key, bool inList);
    plat::LRESULT OnTabBar(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnConversationCommand(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnConversationListPick(plat::WORD, plat::WORD id, plat::HWND, bool&);
    conversation::ChatRenderContext RenderContext();

    // The page's messages (TextingDialogUpdates.cpp).
    plat::LRESULT OnReloadPage(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnLoadOlder(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    std::wstring MessageHtml(const std::shared_ptr<CHistoryItem>& item);
    static void KeepOldestLoaded(CTextingTabSettings& record, const CHistoryItem& oldest);
    void MarkUnread(const std::shared_ptr<CTextingTabSettings>& record);
    void OpenIncoming(const std::shared_ptr<CHistoryItem>& item);

    // Voice and the page's other requests (TextingDialogPlayback.cpp).
    plat::LRESULT OnPlaybackRequest(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnPlaybackStarted(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void OnPlaybackEnded();
    void ShowPlaying(bool playing);
    plat::LRESULT OnActivate(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);

    // Buttons and sending (TextingDialogSending.cpp).
    void UpdateButtons();
    std::shared_ptr<BUDDY_::CItem> CurrentContact();
    plat::LRESULT OnSend(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnAlert(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnImage(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCommand(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    void ClearDraft();

    CClient* const m_client;
    const std::shared_ptr<CUserSettingsWin32> m_settings;
    const std::function<std::shared_ptr<BUDDY_::CBuddyList>()> m_buddyList;
    const std::function<std::shared_ptr<CHistoryManager>()> m_historyManager;
    const plat::WebViewFactory m_webViewFactory;
    const std::function<void(const std::wstring&)> m_openUrl;
    const std::function<void(plat::HWND, plat::IWebView&)> m_zoomDialog;
    kit::UiThread* const m_uiThread;
    CDlgTemplate<IDD> m_template;

    plat::HWND m_owner = nullptr;
    CODButton m_listButton;
    std::shared_ptr<CThemedBitmapButton> m_alertButton;
    std::shared_ptr<CThemedBitmapButton> m_imageButton;
    // Owned by its window.
    CLinkStatic* m_hint = nullptr;
    CSplitterWindow m_splitter;
    CTabbedChildWindow m_tabs;
    CControlPositioner m_positioner;
    plat::HWND m_inputBox = nullptr;
    plat::HFONT m_inputFont = nullptr;
    std::unique_ptr<plat::IWebView> m_view;
    COrvanExternalObject m_external{*this};
    std::shared_ptr<CTextingDropTarget> m_dropTarget;
    std::shared_ptr<CTextingDialog> m_self;
    std::shared_ptr<TextingHistoryListener> m_listener;
    // The window while it exists, for the threads that tell of contact changes.
    std::atomic<plat::HWND> m_window = nullptr;
    std::unique_ptr<CTextingTabIconManager> m_tabIcons;

    conversation::TextingConversations m_conversations;
    conversation::ShownUnreadItems m_shownUnread;
    // The time texts' clock when the controller has none.
    CucooClock m_ownClock;
    std::wstring m_loadPageText;
    std::wstring m_defaultLocationTitle;
    std::wstring m_you;
    std::string m_scrollTarget;
    // The messages the page was composed with or given since: the history's notice of a message stored just before
    // the page was read comes after it and must not add the message twice.
    std::set<std::string> m_pageIds;
    std::string m_documentUri;
    std::shared_ptr<CHistoryItem> m_openAt;
    // The contacts the open conversation list shows, until a pick or the next list.
    std::vector<std::shared_ptr<BUDDY_::CItem>> m_listSnapshot;
    std::string m_pendingPlayback;
    std::shared_ptr<CMessageFromHistory> m_playing;
    std::shared_ptr<CMessageFromHistory> m_prepared;
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> m_forwarder;
    std::string m_interactiveId;
    int m_interactiveCount = 0;

    int m_zoomPending = 0;
    int m_zoom = 100;
    int m_storedSplit = 0;
    bool m_firstDocument = true;
    bool m_hidden = true;
    bool m_showZoomHint = true;
};
