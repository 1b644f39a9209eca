#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CHeadlessFrame.h"
#include "net/WebServiceSettings.h"
#include "platform/toolkit/menu/Accelerator.h"
#include "platform/webview/CreateWebView.h"
#include "ui/shell/frame/DeviceSettle.h"
#include "ui/shell/frame/EmergencyHandOver.h"
#include "ui/shell/frame/GatewayStatusText.h"
#include "ui/shell/frame/MainFrameViews.h"
#include "ui/shell/frame/PromoBanner.h"
#include "ui/shell/frame/StatusPanes.h"
#include "ui/shell/frame/ViewChanges.h"
#include "ui/shell/hotkeys/MainFrameHotKeys.h"
#include "ui/shell/menus/CCommandBar.h"
#include "ui/shell/menus/MenuItemImages.h"
#include "ui/shell/menus/NotificationsMenu.h"
#include "ui/shell/status/CStatusBar.h"

class CAnimation;
class CAutoUpdate;
class CDHPromoContent;
class CClientDialog;
class CEmergencyData;
class CHistoryItem;
namespace NAdvOpt {
class CAdvancedOptDlg;
}
class CContactsHost;
class CFadeNotify;
class CHistoryDlg;
class CNotificationBase;
namespace NOTIFICATIONS {
class CNotification;
class CNotificationMng;
}  // namespace NOTIFICATIONS
class CSharedImageDlg;
class CSoundWD;
class CLoginDlg;
class CReceivedCallAlertDlg;
class CTextingDialog;
class CTrayIcon;
class CTwoFactorAuthDlg;
class CVistaAudioWD;
class SingleInstance;
namespace kit {
class UiThread;
}

// The client's one top-level window, which is the controller as well: the headless frame's window-less steps with
// the windows the user sees. Its client area between the top and the status bar shows the active dialog: the
// sign-in panel while signed out or signing in, else the contacts window. Closing it minimises it; only Exit ends
// the program. A later start of the program brings it forward at the next tick.
//
// Threads: the window, its parts and the tick on the UI thread (the one that calls Create); the views' operations
// on any thread, which hand what they show to the UI thread.
class CMainFrame : public CHeadlessFrame {
public:
    // The pending shared-image viewer runs.
    static constexpr plat::UINT kShowSharedImage = 0x845C;
    // The received call-alert window: wParam bit 0 shows it now, bit 1 closes it once no alert is left.
    static constexpr plat::UINT kCallAlertWindow = 0x845D;
    // Posted by each tick: a tray icon that went (its window destroyed, or never added) is added again.
    static constexpr plat::UINT kCheckTray = 0x8458;
    static constexpr plat::UINT kRefreshStatus = 0x8459;
    // The tray icon's tooltip, and the window's title with it, are told again.
    static constexpr plat::UINT kUpdateTitle = 0x845A;
    static constexpr plat::UINT kSetWindowText = 0x846A;
    // Sent when an emergency starts or ends (wParam 1 started, lParam 1 the indicator on) and when its alert window
    // is due; each send hands its own record.
    static constexpr plat::UINT kEmergency = 0x8465;
    static constexpr plat::UINT kEmergencyDialog = 0x8466;
    // Sent at the end of a sign-out: the chat window is destroyed.
    static constexpr plat::UINT kDestroyChatWindow = 0x8467;
    // The audio endpoint watchdog's: a sound device was added (wParam and lParam 1), removed (2) or changed its state
    // (3).
    static constexpr plat::UINT kAudioDeviceChanged = 0x8460;
    // Posted by the tick once the devices stopped changing, with wParam and lParam kSwitchCode: the devices are chosen
    // again from new lists.
    static constexpr plat::UINT kSwitchAudioDevice = 0x8463;
    static constexpr plat::WPARAM kSwitchCode = 3;
    // The sound watchdog's, while signed in: lParam 1 the output was muted, 0 unmuted.
    static constexpr plat::UINT kOutputMuteChanged = plat::WM_USER + 0x12;
    // The promotion content made at a sign-in received new content.
    static constexpr plat::UINT kPromoReady = 0x8469;

    explicit CMainFrame(const std::string& serverConfigText = {});
    ~CMainFrame() override;

    // Before Create: the start position (CW_USEDEFAULT when not given) and the event a later start signals.
    void SetStartPosition(std::optional<plat::POINT> start) { m_start = start; }
    // Before Create: the window stays hidden at the start, until it is activated or a later start shows it.
    void SetStartHidden(bool hidden) { m_startHidden = hidden; }
    void SetSingleInstance(SingleInstance* instance) { m_singleInstance = instance; }
    // Before Create: what makes the chat window's web view (plat::CreateWebView unless set).
    void SetWebViewFactory(plat::WebViewFactory factory) { m_webViewFactory = std::move(factory); }
    // Before Create: the folder of the sound devices' nodes the audio endpoint watchdog watches (the system's unless
    // set).
    void SetSoundDeviceFolder(std::filesystem::path folder) { m_soundFolder = std::move(folder); }
    // Before Create: where the promotion content is downloaded from (the program's own address unless set).
    void SetPromoUrl(std::string url) { m_promoUrl = std::move(url); }

    // The main window's operations, which the controller reaches as client operations too: on the UI thread they act
    // at once, from another thread they are posted to it.
    bool ShowMainWindow(bool show) override;
    bool IsMainWindowIconic() override;
    // The contacts window in front with the item selected (MainFrameActiveItem.cpp); without an item only the
    // window comes forward.
    bool BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) override;
    // Shows the active dialog, hides the others and lays it out.
    void UpdateActiveView() override;
    // Makes the contacts window again, in place of the one before.
    void RecreateWindows() override;
    // On the UI thread.
    void ActivateMainWindow(bool fromShowCommand);
    void BringToFront();
    void BringToFrontOn(const std::shared_ptr<BUDDY_::CItem>& item);
    // The item of the frame's view, copied for other threads: kept again at each change of the view and at each tick,
    // so that a selection the user made is read at most a tick late. KeepActiveItem on the UI thread, the copy on any.
    void KeepActiveItem();
    std::shared_ptr<BUDDY_::CItem> ActiveItemCopy() const;
    void RestoreWindowPosition();
    // Any thread.
    std::shared_ptr<CLoginDlg> GetSignInPanel() const;
    std::shared_ptr<CContactsHost> GetContactsWindow() const;
    kit::UiThread& GetUiThread() { return *m_dispatcher; }
    HeadlessTalk& TalkPath() { return Talk(); }
    // The viewer of a picture the user opens: pending, in place of any before, until the UI thread runs it.
    void OfferSharedImage(const std::shared_ptr<BUDDY_::CItem>& contact,
                          const std::shared_ptr<CHistoryItemImage>& image);
    std::shared_ptr<CSharedImageDlg> GetPendingViewer() const;
    const CStatusBar& GetStatusBar() const { return m_statusBar; }
    const CCommandBar& GetCommandBar() const { return m_commandBar; }
    shell::StatusPanes& GetStatusPanes() { return m_statusPanes; }
    // The desktop notification; null before the window is placed and after it has gone. UI thread.
    CNotificationBase* GetPopUp() const;
    // The title of the window and of the tray icon: the user while signed in, the network, the configuration's title
    // name, the instance; any thread.
    std::wstring BuildTitleText();
    // The history window, made with the contacts window. Any thread.
    std::shared_ptr<CHistoryDlg> GetHistoryWindow() const;
    // UI thread: the history window becomes the view, on the item's stored messages or, without an item, on those
    // the search text finds; closing its view brings the contacts window back.
    void ShowHistoryView(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& search);
    void CloseHistoryViewOnUi();
    // Emergencies (MainFrameEmergency.cpp): told from any thread, each with its record; the list runs modally on the
    // UI thread and answers whether the user left emergency mode.
    void SendEmergency(const std::shared_ptr<CEmergencyData>& record, bool start, bool show);
    void SendEmergencyDialog(const std::shared_ptr<CEmergencyData>& record);
    bool RunEmergencyList();
    // The chat window, made hidden at each sign-in; null while signed out. Any thread.
    std::shared_ptr<CTextingDialog> GetChatWindow() const;
    // The item's conversation in the chat window, which is shown; the first showing starts the heartbeat's watch.
    // UI thread.
    void ShowInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate);
    // The chat window opened at a stored message of its conversation, and shown. UI thread.
    void SelectInChat(const std::shared_ptr<CHistoryItem>& item, bool activate);
    // The chat page's heartbeat: now, in seconds, becomes the last one and is returned. Any thread.
    std::int64_t StampChatHeartbeat();
    // The received call-alert window; null while there is none. UI thread.
    plat::HWND GetCallAlertWindow() const;
    // "Change status message": while signed in, the dialog for the current status; an edited text is stored for
    // that status. UI thread.
    void EditStatusMessage();
    // The status message dialog of the status `kind` over the active window, showing `text`: the text edited there
    // after OK, else `text` as it was. Stores nothing. UI thread.
    std::wstring AskStatusText(int kind, const std::wstring& text);
    // The program's global hot keys, which the options register; null before the window's parts are made and after
    // its end. UI thread.
    MainFrameHotKeys* GetHotKeys() { return m_hotKeys.get(); }
    // A command of the menus, the accelerators or the tray (WM_COMMAND's low word); false for one without a handler.
    // UI thread.
    bool OnCommand(plat::WORD id);
    // The settings changed: the radio gateway, the rank override and the voice activation, the devices, the title,
    // the language, the keep-alives and the supernode's time-outs, the update check, the idle-away time and the
    // history follow them (MainFrameSettings.cpp). UI thread.
    void ApplySettingsToWindow();
    // The promotion banner (MainFramePromo.cpp): its text and flag given to the contacts window, a text the user
    // closed before left out. UI thread, but for GetPromoText.
    void ApplyPromoContent();
    void ClosePromoBanner() override;
    std::wstring GetPromoText() override { return m_promoBanner.GetText(); }
    // The views' part of the controller's reports of changed items (MainFrameContactViews.cpp). UI thread.
    shell::FrameView GetFrameView();
    shell::ViewFacts ViewFactsOf(const std::shared_ptr<BUDDY_::CItem>& item);
    void ApplyViewActions(const shell::ViewActions& actions);
    // The pages of the open options window are drawn again.
    void RefreshOptionPages();
    // The contact list's manager flag, kept for the contacts window, also one made later. UI thread.
    void SetContactsManager(bool manager);
    // The own status chosen by the user or the program: kept and sent while signed in; signed out, it signs in.
    void SetOwnStatus(int status, bool byUser);
    // The one options window, brought to the front when it is open already, else run modally over `parent` (the
    // main window, else the foreground window), its pages registering the hot keys through this window.
    void ShowOptionsDialog(plat::HWND parent);
    // While signed in, the password change wizard over `parent` (else the foreground window); the new password is
    // kept for the next sign-in.
    void ChangePassword(plat::HWND parent);
    // Another window's popup menu, tracked with the item images of this window's menus but without their commands'
    // images: the target prepares its popups (WM_INITMENUPOPUP is passed on to it) and gets the chosen command as
    // WM_COMMAND before it is returned. A menu still open is ended first. UI thread.
    int TrackMenuFor(plat::HMENU menu, plat::HWND target, plat::POINT point);
    // The tray's popup at the click's point, the status choice beside the status pane; UI thread.
    void ShowTrayMenu(int x, int y);
    void ShowStatusMenu(int x, int y, const plat::RECT& pane);
    // The first pending notices beside the notifications pane; nothing while none is pending. A choice comes back to
    // OnMenuCommand by its position.
    void ShowNotificationsMenu(int x, int y, const plat::RECT& pane);
    // New device lists, the devices chosen again from them and the output's mute watched on the playback device;
    // with `report` each choice is logged. UI thread.
    void SwitchSoundDevices(bool report);
    // Mixed or in turn; the contacts window shows which. Any thread.
    void SetMixingMode(bool mixture) override;

    void NotifySignInDialog(int code, bool retry) override;
    // The tray icon and the status pane follow the session and the own status, on the UI thread. Any thread.
    void PostRefreshStatus() override;
    // The notifications pane, and the maintenance pane hidden while not signed in. Any thread.
    void UpdateNotificationCount() override;
    void OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) override;
    void OnSignedOutStep(bool failed, int reason) override;
    // A warning box over the window, on the UI thread, besides the log line.
    void ShowWarning(const std::wstring& text, const std::wstring& title) override;
    void OnSessionStateChanged(SessionState state) override;
    std::vector<std::shared_ptr<BUDDY_::CItem>> GetSelectedContacts() override;
    // The send call-alert dialog over the window, on the UI thread (MainFrameControllerAsks.cpp).
    bool AskCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool& repeat,
                      int& level) override;
    // The program, the system, the proxies, the memory and the sound devices, for the log and problem reports
    // (MainFrameSystemInfo.cpp). Any thread.
    std::wstring GetSystemInformationText() override;
    // Any thread.
    bool IsHistoryPlaying() override;
    void ReleaseTalkButton() override;
    plat::LRESULT HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                plat::LPARAM lParam) override;
    bool PreTranslateMessage(plat::MSG& message) override;

protected:
    plat::HWND MakeWindow() override;
    controller::ClientViews& FrameViews() override { return m_views; }
    void CreateWindowParts() override;
    void PlaceWindowParts() override;
    void InstallHotKeys() override;
    void TickWindowSteps() override;
    void OnQueryEndSession() override;
    void OnExit() override;

private:
    // Runs `call` at once on the UI thread, else posts it there under `key`.
    void OnUiThread(const char* key, std::function<void()> call);
    void ShowOnUi(bool show);
    void UpdateActiveViewOnUi();
    void RecreateWindowsOnUi();
    CClientDialog* ActiveDialog();
    // The dialogs of the client area, each held by the frame; null for one not made.
    std::array<CClientDialog*, 3> ClientDialogs() const;
    void Layout();
    void OnClose();
    void OnDestroy();
    void ShowCallAlertWindow(bool force, bool close);
    // The tray icon's frame and animation, its tooltip and the status pane (MainFrameRefreshStatus.cpp).
    void OnRefreshStatus();
    void OnCheckTrayIcon();
    // A new notification area has none of the icons of the one before: the tray icon is made afresh.
    void OnTaskbarCreated();
    void MakeConnectingIcons();
    void DestroyConnectingIcons();
    // MainFrameTitle.cpp.
    void OnUpdateTitle();
    void OnUpdateWindowText();
    void CreateHistoryWindow();
    void OnEmergency(bool start, bool show);
    void OnShowEmergencyDialog();
    // The chat window's life (MainFrameChat.cpp).
    void CreateChatWindow();
    void DestroyChatWindow();
    void OnDestroyChatWindow();
    void CheckChatHeartbeat();
    void ShowChatWindow(CTextingDialog& chat);
    // A sign-in that needs a code asks for it (MainFrameSignIn.cpp).
    void AskTwoFactorCode(int code, const std::string& replyText, const CNetworkLocation& location);
    void DestroyCallAlertWindow();
    // The pending viewer runs modally; its Delete (result 3) takes the picture shown last out of the history.
    void OnShowSharedImage();
    // The options window's Apply (0x410) and end (0x411), each with the window (MainFrameSettings.cpp).
    void OnOptionsApplied(plat::HWND dialog);
    void OnOptionsClosed(plat::HWND dialog);
    plat::HWND HeldOptionsWindow() const;
    // A language other than the one in force becomes the program's: the windows and menus are told again.
    void SwitchLanguage();
    void LocaliseClientDialogs();
    // MainFramePromo.cpp: made at each successful sign-in, in place of the one before.
    void CreatePromoContent();
    void OnPromoContentReady();
    void TakePromoContent(const shell::PromoBanner::LogTexts& texts);
    // The pop-up of the messages in progress (MainFrameMessagePopUp.cpp); `show` false at a message's end.
    void OnShowMessageNotification(bool show);
    // The history's question (MainFrameStorageFailure.cpp): lParam points to its shared pointer.
    void OnStorageFailure(plat::LPARAM lParam);
    // The owner of a modal dialog the frame runs: the active window, else the frame.
    plat::HWND ModalOwner();
    // Waits for the controller's worker to end, answering what other threads send to this thread's windows
    // meanwhile: a worker blocked in such a send would otherwise never end.
    void Teardown();
    std::optional<plat::SIZE> MinimumTrackSize();
    void OnGetMinMaxInfo(plat::MINMAXINFO& info);
    void EnlargeToMinimum();
    void ToggleTopmost();
    void StoreWindowRect();
    void CreateStatusBar();
    void CreateSignInPanel();
    void CreateTrayIcon();
    // The menu bar (MainFrameMenuBar.cpp): made with the window's parts, its menu built again when the settings
    // that shape it change; its items' states follow the session as a popup opens.
    void CreateMenuBar();
    void BuildMainMenu();
    void UpdateMenuState() override;
    // Every popup of the window's menus and of those it tracks for others gets its item images as it opens
    // (MainFrameMenuImages.cpp).
    plat::LRESULT OnInitMenuPopup(plat::WPARAM wParam, plat::LPARAM lParam);
    // The strips of the status bar's panes and the images of the menus' items: the check mark (PNG 305), the
    // branding's small status icons on the status choices and on the items of the notices' kinds.
    void LoadIcons();
    int MenuBarHeight() const;
    shell::GatewayStatus GatewayStatusNow();
    // The user's input on the display tells the activity detector that the user is there.
    void NoteActivity(const plat::MSG& message);
    // SetForegroundWindow and SetActiveWindow with their log lines.
    void Activate();
    MainFrameHotKeys::Services HotKeyServices();
    void OnSignIn(plat::WORD);
    void OnSignOut(plat::WORD);
    void OnHistory(plat::WORD);
    void OnSearchTool(plat::WORD id);
    void OnContactListStyle(plat::WORD id);
    void OnChangeStatusMessage(plat::WORD);
    void OnChangePassword(plat::WORD);
    void OnCreateAdHoc(plat::WORD);
    void OnReportProblem(plat::WORD);
    void OnOptions(plat::WORD);
    // Export and import of the options through the file dialogs (MainFrameBackups.cpp).
    void OnExportImportOptions(plat::WORD id);
    void OnHelp(plat::WORD);
    void OnAbout(plat::WORD);
    void OnStatus(plat::WORD id);
    void OnShowHideMainWindow(plat::WORD id);
    void OnShowCommand(plat::WORD);
    void OnPlaybackMode(plat::WORD id);
    // The notice chosen in the notifications popup, by its position there.
    void OnMenuCommand(std::size_t position);
    void OnMicrophoneNotice();
    void OnFailedReportNotice(NOTIFICATIONS::CNotificationMng& notices,
                              const std::shared_ptr<NOTIFICATIONS::CNotification>& notice);
    // The update's dialog: update now, skip the offered version or put it off.
    void OnUpdateNotice(NOTIFICATIONS::CNotificationMng& notices,
                        const std::shared_ptr<NOTIFICATIONS::CNotification>& notice, CAutoUpdate& updater);
    // The user's session was locked (the user counts as idle at once) or unlocked (as active).
    void OnSessionChange(plat::WPARAM event);
    // A speak or lock key answers the received call alert shown: its contact becomes the selected one.
    void SelectCallAlertContact();
    // The sound devices and the output's mute (MainFrameSoundDevices.cpp); UI thread.
    void CreateAudioEndpointWatchdog();
    void CreateSoundWatchdog();
    void ReleaseSoundWatchdogs();
    void WatchOutputMute();
    void OnAudioDeviceChanged(plat::WPARAM wParam, plat::LPARAM lParam);
    void TickDeviceSettle();
    void OnSwitchAudioDevice(plat::WPARAM wParam, plat::LPARAM lParam);
    void OnOutputMuteChanged(bool muted);

    MainFrameViews m_views{*this};
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::thread::id m_uiThread;
    CStatusBar m_statusBar;
    CCommandBar m_commandBar;
    shell::MenuItemImages m_menuImages;
    // The window whose menu TrackMenuFor tracks, while it does; UI thread.
    plat::HWND m_menuTarget = nullptr;
    // The items of the notifications popup shown last, by position; UI thread.
    std::vector<shell::NotificationItem> m_noticeItems;
    shell::StatusPanes m_statusPanes{m_statusBar};
    // Replaced on the UI thread, read on any.
    mutable std::mutex m_windowsLock;
    std::shared_ptr<CLoginDlg> m_signIn;
    std::shared_ptr<CContactsHost> m_contacts;
    bool m_contactsManager = false;  // UI thread
    std::shared_ptr<CSharedImageDlg> m_pendingViewer;
    std::shared_ptr<NAdvOpt::CAdvancedOptDlg> m_options;
    std::unique_ptr<CReceivedCallAlertDlg> m_callAlert;
    std::shared_ptr<CTextingDialog> m_chat;
    std::shared_ptr<CHistoryDlg> m_history;
    mutable std::mutex m_activeItemLock;
    std::weak_ptr<BUDDY_::CItem> m_activeItem;
    shell::EmergencyHandOver m_emergencies;
    shell::EmergencyHandOver m_emergencyDialogs;
    // Made at the first emergency shown; UI thread.
    std::shared_ptr<CAnimation> m_emergencyStrip;
    // The two-factor dialog while it runs; UI thread.
    CTwoFactorAuthDlg* m_twoFactor = nullptr;
    plat::WebViewFactory m_webViewFactory;
    // Set when the chat window is first shown after it was made; UI thread.
    bool m_chatShown = false;
    std::atomic<std::int64_t> m_chatHeartbeat{0};
    // Requests to show the call-alert window that did not force it, since it was last shown.
    int m_callAlertRequests = 0;
    std::unique_ptr<CTrayIcon> m_tray;
    // The registered "TaskbarCreated"; 0 when it could not be registered.
    const plat::UINT m_taskbarCreated;
    // The tray's connecting animation, made with the tray icon; the tray holds them while it animates.
    std::vector<plat::HICON> m_connectingIcons;
    std::unique_ptr<CFadeNotify> m_notify;
    std::unique_ptr<MainFrameHotKeys> m_hotKeys;
    // The keys of the search tool; null when the table cannot be loaded.
    plat::HACCEL m_accelerators = nullptr;
    std::optional<plat::POINT> m_start;
    bool m_startHidden = false;
    SingleInstance* m_singleInstance = nullptr;
    // The last WM_SHOWWINDOW.
    bool m_visible = false;
    std::filesystem::path m_soundFolder;
    // Made once the controller chose its devices, released first at the window's end; UI thread.
    std::unique_ptr<CVistaAudioWD> m_endpointWatchdog;
    std::shared_ptr<CSoundWD> m_soundWatchdog;
    shell::DeviceSettle m_deviceSettle;
    std::string m_promoUrl = net::DefaultWebServiceSettings().promoUrl;
    // UI thread.
    std::shared_ptr<CDHPromoContent> m_promo;
    shell::PromoBanner m_promoBanner;
};
