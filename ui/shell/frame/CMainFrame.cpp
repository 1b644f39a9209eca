/*
 * Runs the main window: it makes the frame with its bars, tray icon and panels, shows one panel at
 * a time and turns window messages into method calls. MakeWindow comes first, then
 * CreateWindowParts and PlaceWindowParts, since both work on the finished window. The session
 * state decides between sign-in panel, contacts and history; UpdateActiveView applies the choice
 * and Layout fits it between the bars. Work from other threads arrives through OnUiThread or a
 * posted message, and m_windowsLock guards the panel pointers. WM_DESTROY leads to OnDestroy,
 * which takes the parts down and waits for the worker.
 */
#include "ui/shell/frame/CMainFrame.h"

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CTimedMessageQueue.h"
#include "app/controller/CUserActivityDetector.h"
#include "app/entry/StartEvents.h"
#include "audio/CSoundWD.h"
#include "audio/CVistaAudioWD.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/PortableMode.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/SystemInfo.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageManager.h"
#include "platform/input/HotKeys.h"
#include "platform/input/RawInput.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/system/SessionEvents.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/menu/AcceleratorResource.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/Paint.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/conversation/alerts/CReceivedCallAlertDlg.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/conversation/images/CSharedImageDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/storage/StorageFailureQuestion.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/contacts/ContactsWindow.h"
#include "ui/shell/frame/GatewayStatusText.h"
#include "ui/shell/frame/WindowPlacement.h"
#include "ui/shell/notify/CFadeNotify.h"
#include "ui/shell/tray/CTrayIcon.h"

namespace {

constexpr const wchar_t* kWindowClass = L"TalvikMainFrame";
constexpr int kStatusBarId = 0xE801;
constexpr plat::WORD kAcceleratorTable = 353;
// The window is made this small and grows to its place and its dialog's minimum.
constexpr int kCreateSize = 100;
constexpr plat::DWORD kQueryEndSessionBudget = 500;
constexpr plat::DWORD kTeardownStepMs = 10;
// Requests that do not force it show the call-alert window at most every this many times.
constexpr int kCallAlertRequestSpacing = 61;
constexpr int kCallAlertSound = 6;

plat::RECT Bounds(plat::HWND window) {
    plat::RECT rect{0, 0, 0, 0};
    plat::GetWindowRect(window, &rect);
    return rect;
}

// Gives the whole monitor, taskbar area included. The flags settle what a point outside the
// monitors means: MONITOR_DEFAULTTONULL makes the result empty, MONITOR_DEFAULTTOPRIMARY falls
// back to the primary monitor.
std::optional<plat::RECT> MonitorRect(plat::POINT point, plat::DWORD flags) {
    const plat::HMONITOR monitor = plat::MonitorFromPoint(point, flags);
    plat::MONITORINFO info;
    if (monitor == nullptr || !plat::GetMonitorInfo(monitor, &info)) {
        return std::nullopt;
    }
    return info.rcMonitor;
}

// No Alt key is synthesised on a second attempt: the window system has no foreground lock to lift, and the key
// would reach the window in front.
bool ForceForegroundWindow(plat::HWND window, CLogger* logger) {
    if (!plat::IsWindow(window)) {
        return false;
    }
    bool done = plat::SetForegroundWindow(window);
    Log(logger, done ? kLogInfo : kLogNotice, L"SetForegroundWindow %s, GLE 0x%X", done ? L"Ok" : L"FAILED",
        plat::GetLastError());
    if (!done) {
        done = plat::SetForegroundWindow(window);
        Log(logger, done ? kLogInfo : kLogNotice, L"2nd SetForegroundWindow %s, KeyPressed= %s, GLE 0x%X",
            done ? L"Ok" : L"FAILED", L"no", plat::GetLastError());
    }
    return done;
}

std::wstring WindowTitle(CCustomization& customization) {
    const std::wstring product = customization.GetProductName();
    return product.empty() ? std::wstring(GetAppShortName()) : product;
}

}  // namespace

// The shell broadcasts "TaskbarCreated" when it makes a new taskbar, which has lost the icons of
// the one before. Its number is known only at run time, so it is kept for HandleMessage to compare
// with.
CMainFrame::CMainFrame(const std::string& serverConfigText)
    : CHeadlessFrame(serverConfigText), m_taskbarCreated(plat::RegisterWindowMessage(L"TaskbarCreated")) {}

CMainFrame::~CMainFrame() {
    // The callers stop before the window goes. The window is destroyed here, and not left to a
    // base class, because WM_DESTROY runs OnDestroy, which needs this class's members still alive.
    StopCallers();
    if (const plat::HWND window = GetWindow(); window != nullptr && plat::IsWindow(window)) {
        plat::DestroyWindow(window);
    }
}

std::shared_ptr<CLoginDlg> CMainFrame::GetSignInPanel() const {
    std::lock_guard lock(m_windowsLock);
    return m_signIn;
}

std::shared_ptr<CContactsHost> CMainFrame::GetContactsWindow() const {
    std::lock_guard lock(m_windowsLock);
    return m_contacts;
}

void CMainFrame::OfferSharedImage(const std::shared_ptr<BUDDY_::CItem>& contact,
                                  const std::shared_ptr<CHistoryItemImage>& image) {
    auto viewer = std::make_shared<CSharedImageDlg>(CSharedImageDlg::Services{this, m_dispatcher.get()}, image);
    viewer->SetContext(contact, L"");
    {
        // The viewer is stored before the message is posted, so the handler finds it. The message
        // itself carries no pointer, which leaves nothing to free should it never be handled.
        std::lock_guard lock(m_windowsLock);
        m_pendingViewer = std::move(viewer);
    }
    plat::PostMessage(GetWindow(), kShowSharedImage, 0, 0);
}

std::shared_ptr<CSharedImageDlg> CMainFrame::GetPendingViewer() const {
    std::lock_guard lock(m_windowsLock);
    return m_pendingViewer;
}

void CMainFrame::OnShowSharedImage() {
    // This copy keeps the viewer alive while its modal loop runs, even when another offer replaces
    // m_pendingViewer in the meantime.
    const std::shared_ptr<CSharedImageDlg> viewer = GetPendingViewer();
    if (!viewer) {
        return;
    }
    // The viewer's Delete: the picture shown last leaves the history, where it stands since it was received.
    if (viewer->DoModal(ModalOwner()) == CSharedImageDlg::kResultDelete) {
        if (const auto history = GetHistoryManager(); history && viewer->GetCurrentImage()) {
            history->DeleteItems({viewer->GetCurrentImage()});
        }
    }
    // The modal loop dispatches messages, so another picture may have been offered while this one
    // was shown. The slot is cleared only if it still holds this viewer; otherwise the newer one
    // would be lost.
    std::lock_guard lock(m_windowsLock);
    if (m_pendingViewer == viewer) {
        m_pendingViewer.reset();
    }
}

// Picks the calling thread's active window, so that a modal dialog opens over whichever dialog is
// in front. GetActiveWindow gives null when none of this thread's windows is active, and the main
// window then serves.
plat::HWND CMainFrame::ModalOwner() {
    const plat::HWND active = plat::GetActiveWindow();
    return active != nullptr ? active : GetWindow();
}

CNotificationBase* CMainFrame::GetPopUp() const {
    return m_notify.get();
}

plat::HWND CMainFrame::GetCallAlertWindow() const {
    return m_callAlert ? m_callAlert->m_hWnd : nullptr;
}

// The window goes before the object that handles its messages. The IsWindow check covers a window
// that has already been destroyed, and calling this without an alert does nothing.
void CMainFrame::DestroyCallAlertWindow() {
    if (m_callAlert && plat::IsWindow(m_callAlert->m_hWnd)) {
        plat::DestroyWindow(m_callAlert->m_hWnd);
    }
    m_callAlert.reset();
}

void CMainFrame::ShowCallAlertWindow(bool force, bool close) {
    CCallAlertQueue* queue = GetCallAlertQueue();
    const bool pending = queue != nullptr && queue->GetCount() > 0;
    // A close request does not always close: while alerts are still queued the window only
    // refreshes, and it goes once the queue is empty. `force` plays no part here.
    if (close) {
        if (m_callAlert && pending) {
            m_callAlert->Update();
        } else if (m_callAlert) {
            DestroyCallAlertWindow();
        }
        return;
    }
    // The counter rises on each unforced request, also while nothing is queued. Requests 1 to 60
    // return here; the 61st goes on if an alert is pending. If none is, the count stays past the
    // limit and the first later request with a pending alert shows the window at once.
    if (!force && (++m_callAlertRequests < kCallAlertRequestSpacing || !pending)) {
        return;
    }
    PlayNotificationSound(kCallAlertSound);
    if (queue != nullptr) {
        queue->Tick();
    }
    if (!m_callAlert) {
        // The window tells of its own removals from inside its handlers: the request only goes to the queue.
        m_callAlert = std::make_unique<CReceivedCallAlertDlg>(
            this, GetWindow(), queue, [window = GetWindow()] { plat::PostMessage(window, kCallAlertWindow, 2, 0); });
        // On failure the object is dropped, so the next request builds a new one. The request
        // counter is not reset on this path, so the next unforced request with a pending alert
        // does not wait again.
        if (m_callAlert->Create(GetWindow()) == nullptr) {
            m_callAlert.reset();
            return;
        }
    }
    m_callAlert->ShowFirst();
    const auto manager = GetMessageManager();
    // While a message is playing the alert appears without being activated, so the keyboard focus
    // stays where it is. Otherwise it comes to the front.
    if (manager && manager->HasPlaying()) {
        plat::ShowWindow(m_callAlert->m_hWnd, plat::SW_SHOWNA);
    } else {
        plat::ShowWindow(m_callAlert->m_hWnd, plat::SW_SHOW);
        plat::SetForegroundWindow(m_callAlert->m_hWnd);
    }
    plat::UpdateWindow(m_callAlert->m_hWnd);
    if (const auto contacts = GetContactsWindow()) {
        plat::InvalidateRect(contacts->GetHwnd(), nullptr, true);
    }
    m_callAlertRequests = 0;
}

plat::HWND CMainFrame::MakeWindow() {
    // A null result means that the class could not be registered or the window not created; the
    // dispatcher and the thread id are set only in the second case.
    if (!RegisterFrameClass(kWindowClass)) {
        return nullptr;
    }
    m_dispatcher = std::make_unique<kit::UiThread>();
    const plat::DWORD style =
        (plat::WS_OVERLAPPEDWINDOW & ~plat::WS_MAXIMIZEBOX) | plat::WS_CLIPCHILDREN | plat::WS_CLIPSIBLINGS;
    // The thread that makes the window is the one OnUiThread and ShowWarning compare with. It is
    // recorded before the window exists, so it is known as soon as there is a handle to call for.
    m_uiThread = std::this_thread::get_id();
    const std::wstring title = WindowTitle(*GetCustomization());
    return plat::CreateWindowEx(plat::WS_EX_APPWINDOW, kWindowClass, title.c_str(), style, plat::CW_USEDEFAULT,
                                plat::CW_USEDEFAULT, kCreateSize, kCreateSize, nullptr, 0, nullptr);
}

// The bars and the sign-in panel come before RecreateWindows, because that ends in
// UpdateActiveView and Layout, which choose among the panels and place them between the bars.
void CMainFrame::CreateWindowParts() {
    CreateMenuBar();
    CreateStatusBar();
    CreateSignInPanel();
    RecreateWindows();
    CreateTrayIcon();
    MakeConnectingIcons();
    m_accelerators = plat::LoadAccelerators(kAcceleratorTable);
}

void CMainFrame::CreateStatusBar() {
    // The size is left at zero: a status bar works out its own height, and Layout reads that
    // height back and moves the bar to the bottom edge.
    const plat::HWND bar = plat::CreateWindowEx(0, plat::STATUSCLASSNAME, L"", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0,
                                                0, 0, GetWindow(), kStatusBarId, nullptr);
    // Without a bar the frame still works: the other methods check m_statusBar's window before
    // using it, and Layout then counts its height as 0.
    if (bar == nullptr) {
        return;
    }
    m_statusBar.SubclassWindow(bar);
    m_statusBar.Create([this](int x, int y, const plat::RECT& pane) { ShowStatusMenu(x, y, pane); },
                       [this](int x, int y, const plat::RECT& pane) { ShowNotificationsMenu(x, y, pane); },
                       [this](int, int, const plat::RECT&) { ShowEmergencyList(); }, this, 0);
}

void CMainFrame::CreateSignInPanel() {
    auto panel = std::make_shared<CLoginDlg>(CLoginDlg::Services{this, m_dispatcher.get(), IsPortableMode()});
    // A panel that cannot be created is not kept, so m_signIn stays null and users of
    // GetSignInPanel have to check for that.
    if (panel->Create(GetWindow()) == nullptr) {
        return;
    }
    const auto settings = GetSettings();
    panel->SetStartupOptions(settings->GetAutoLogin(), settings->IsAutostartEnabled());
    // The panel is published only when it is created and set up, so another thread sees either no
    // panel or a finished one.
    std::lock_guard lock(m_windowsLock);
    m_signIn = std::move(panel);
}

// Nothing is left to act on once the window has gone.
void CMainFrame::OnUiThread(const char* key, std::function<void()> call) {
    const plat::HWND window = GetWindow();
    if (window == nullptr) {
        return;
    }
    // On the window's own thread the call runs at once and its effect is there on return. From any
    // other thread it is only queued, so the caller must not count on it having run, and whatever
    // the call captures has to outlive the wait.
    if (std::this_thread::get_id() == m_uiThread) {
        call();
    } else {
        m_dispatcher->PostFor(window, key, std::move(call));
    }
}

void CMainFrame::RecreateWindows() {
    OnUiThread("windows", [this] { RecreateWindowsOnUi(); });
}

void CMainFrame::RecreateWindowsOnUi() {
    LoadIcons();
    CContactsTabbedDlg::Services services;
    services.contacts = contactsui::MakeContactsServices(*this, *m_dispatcher);
    std::shared_ptr<CContactsHost> contacts = shell::CreateContactsWindow(services, GetWindow());
    // If the contacts window cannot be made, null still replaces the old one below, and
    // ActiveDialog falls back to the sign-in panel even while signed in.
    if (contacts) {
        contacts->SetManager(m_contactsManager);
    }
    std::shared_ptr<CContactsHost> old;
    {
        // Only the swap happens under the lock. DestroyWindow sends messages before it returns,
        // and their handlers may ask for a panel and so need the lock themselves. `old` keeps the
        // object alive until its window has gone.
        std::lock_guard lock(m_windowsLock);
        old = std::exchange(m_contacts, std::move(contacts));
    }
    if (old && plat::IsWindow(old->GetHwnd())) {
        plat::DestroyWindow(old->GetHwnd());
    }
    CreateHistoryWindow();
    // The new contacts window starts hidden, so the choice of panel has to be applied again before
    // anything shows in the frame.
    UpdateActiveView();
    ApplyPromoContent();
}

void CMainFrame::CreateTrayIcon() {
    // LoadIcon returns a shared system icon, which must not be destroyed. The tray icon gets a
    // copy instead.
    m_tray = std::make_unique<CTrayIcon>(plat::CopyIcon(plat::LoadIcon(plat::IDI_APPLICATION)), GetLog());
    // The second handler passes false, which makes it a toggle: with the window already in front,
    // ActivateMainWindow minimises it.
    m_tray->SetHandlers([this](int x, int y) { ShowTrayMenu(x, y); }, [this] { ActivateMainWindow(false); });
    m_tray->SetTooltip(WindowTitle(*GetCustomization()));
}

void CMainFrame::PlaceWindowParts() {
    CreateAudioEndpointWatchdog();
    // The position is restored before the window is shown, so it appears in its place and not
    // first at the small size it was created with.
    RestoreWindowPosition();
    m_notify = std::make_unique<CFadeNotify>(this, GetWindow());
    CreateSoundWatchdog();
    plat::ShowWindow(GetWindow(), m_startHidden ? plat::SW_HIDE : plat::SW_SHOW);
}

CClientDialog* CMainFrame::ActiveDialog() {
    const SessionState state = GetSessionState();
    std::lock_guard lock(m_windowsLock);
    // While signing out the signed-in panels stay; every other state leads to the sign-in panel.
    // An active history wins over the contacts. The result may be null and does not keep the
    // dialog alive, so it is for use on the UI thread, where RecreateWindowsOnUi swaps the
    // contacts.
    if (state == SessionState::SignedIn || state == SessionState::SigningOut) {
        if (m_history && m_history->IsActive()) {
            return m_history.get();
        }
        if (m_contacts) {
            return m_contacts.get();
        }
    }
    return m_signIn.get();
}

// Panels that have not been made are null in the array, so callers check each entry. The pointers
// own nothing.
std::array<CClientDialog*, 3> CMainFrame::ClientDialogs() const {
    std::lock_guard lock(m_windowsLock);
    return {m_signIn.get(), m_contacts.get(), m_history.get()};
}

void CMainFrame::UpdateActiveView() {
    OnUiThread("active view", [this] { UpdateActiveViewOnUi(); });
}

void CMainFrame::UpdateActiveViewOnUi() {
    CClientDialog* active = ActiveDialog();
    // The other panels are hidden before the active one is shown, so two never lie over each
    // other. Layout follows because a panel is only given the frame's current size while it is the
    // active one.
    for (CClientDialog* dialog : ClientDialogs()) {
        if (dialog != nullptr && dialog != active) {
            dialog->Show(false);
        }
    }
    if (active != nullptr) {
        active->Show(true);
    }
    Layout();
    KeepActiveItem();
}

// Stacks the menu bar at the top, the status bar at the bottom and the active dialog in between.
// With a client height of 600, a menu bar of 20 and a status bar of 24, the dialog gets 556; the
// height is held at 0 when the bars need more than there is.
void CMainFrame::Layout() {
    plat::RECT client{0, 0, 0, 0};
    plat::GetClientRect(GetWindow(), &client);
    int barHeight = 0;
    if (plat::IsWindow(m_statusBar.m_hWnd)) {
        m_statusBar.RequestEndEdit();
        const plat::RECT bar = Bounds(m_statusBar.m_hWnd);
        barHeight = bar.bottom - bar.top;
        plat::MoveWindow(m_statusBar.m_hWnd, 0, client.bottom - barHeight, client.right, barHeight, true);
    }
    const int menuHeight = MenuBarHeight();
    if (menuHeight > 0) {
        plat::MoveWindow(m_commandBar.GetHwnd(), 0, 0, client.right, menuHeight, true);
    }
    if (CClientDialog* active = ActiveDialog()) {
        plat::MoveWindow(active->GetHwnd(), 0, menuHeight, client.right,
                         std::max(0, client.bottom - barHeight - menuHeight), true);
    }
    // This may resize the frame, and the WM_SIZE that follows runs Layout again. The nesting ends
    // there, because the frame then has its minimum and is not enlarged once more.
    EnlargeToMinimum();
}

// The active dialog's minimum with the frame around it; none while minimised or without a dialog.
std::optional<plat::SIZE> CMainFrame::MinimumTrackSize() {
    CClientDialog* active = ActiveDialog();
    if (active == nullptr || plat::IsIconic(GetWindow())) {
        return std::nullopt;
    }
    const plat::SIZE minimum = active->GetMinimumSize();
    plat::RECT client{0, 0, 0, 0};
    plat::GetClientRect(active->GetHwnd(), &client);
    const plat::RECT window = Bounds(GetWindow());
    int frameWidth = 0;
    int frameHeight = 0;
    // The frame's share is the window's size less the dialog's client area, so it takes in
    // borders, title and both bars. A 400 by 500 window around a 384 by 420 dialog gives 16 and
    // 80; a dialog minimum of 300 by 450 then asks for 316 by 530. A dialog not yet laid out has
    // an empty client area, and the share counts as 0.
    if (client.right > 0 && client.bottom > 0) {
        frameWidth = (window.right - window.left) - client.right;
        frameHeight = (window.bottom - window.top) - client.bottom;
    }
    return plat::SIZE{minimum.cx + frameWidth, minimum.cy + frameHeight};
}

void CMainFrame::OnGetMinMaxInfo(plat::MINMAXINFO& info) {
    // Without a minimum the system's own values stay in `info`.
    if (const std::optional<plat::SIZE> minimum = MinimumTrackSize()) {
        info.ptMinTrackSize = {minimum->cx, minimum->cy};
    }
}

// A window laid out smaller than its dialog needs grows to it, unless it is on its way out.
void CMainFrame::EnlargeToMinimum() {
    const std::optional<plat::SIZE> minimum = MinimumTrackSize();
    const plat::RECT window = Bounds(GetWindow());
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    if (!minimum || IsExiting() || (width >= minimum->cx && height >= minimum->cy)) {
        return;
    }
    // Each side grows on its own: a side already large enough keeps its size, and the window's top
    // left corner stays where it is.
    plat::SetWindowPos(GetWindow(), nullptr, 0, 0, std::max<int>(width, minimum->cx),
                       std::max<int>(height, minimum->cy),
                       plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOOWNERZORDER);
}

void CMainFrame::RestoreWindowPosition() {
    const plat::HWND window = GetWindow();
    shell::PlacementRequest request;
    GetSettings()->GetWindowRect(request.stored.left, request.stored.top, request.stored.right, request.stored.bottom);
    request.current = Bounds(window);
    request.start = m_start;
    // With no dialog to ask, the request keeps its default sizes.
    if (CClientDialog* active = ActiveDialog()) {
        request.minimum = active->GetMinimumSize();
        request.initial = active->GetInitialSize();
    }
    // Here a point on no monitor gives an empty result, which lets PlaceWindow tell that a stored
    // position lies on a display no longer there. The primary monitor is looked up apart from
    // that, with a fallback.
    const auto monitorAt = [](plat::POINT point) { return MonitorRect(point, plat::MONITOR_DEFAULTTONULL); };
    const plat::RECT primary = MonitorRect({0, 0}, plat::MONITOR_DEFAULTTOPRIMARY).value_or(plat::RECT{0, 0, 0, 0});
    if (const auto rect = shell::PlaceWindow(request, monitorAt, primary)) {
        plat::SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                           plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
    }
}

bool CMainFrame::ShowMainWindow(bool show) {
    OnUiThread("show", [this, show] { ShowOnUi(show); });
    // True says that the request was taken, not that the window has changed: from another thread
    // the work is still queued.
    return true;
}

void CMainFrame::ShowOnUi(bool show) {
    const plat::HWND root = plat::GetAncestor(GetWindow(), plat::GA_ROOT);
    // m_visible follows WM_SHOWWINDOW and not the minimised state. A minimised window therefore
    // still counts as visible, and asking to show it returns here.
    if (root == nullptr || show == m_visible) {
        return;
    }
    if (!show) {
        // Hiding means minimising, so the window keeps its taskbar button and m_visible stays
        // true.
        plat::ShowWindow(root, plat::SW_MINIMIZE);
        return;
    }
    m_visible = true;
    plat::SetWindowPos(root, nullptr, 0, 0, 0, 0, plat::SWP_SHOWWINDOW | plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    if (plat::IsIconic(root)) {
        plat::ShowWindow(root, plat::SW_RESTORE);
    }
}

void CMainFrame::Activate() {
    const plat::HWND root = plat::GetAncestor(GetWindow(), plat::GA_ROOT);
    if (ForceForegroundWindow(root, GetLog())) {
        Log(GetLog(), kLogInfo, L"SetForegroundWindow succeeded");
    } else {
        Log(GetLog(), kLogNotice, L"SetForegroundWindow has failed, GLE %X", plat::GetLastError());
    }
    const plat::HWND previous = plat::SetActiveWindow(root);
    Log(GetLog(), previous != nullptr ? kLogInfo : kLogNotice, L"SetActiveWindow result %X, GLE %X",
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(previous)), plat::GetLastError());
}

// On the window system's own windows "another window covers it" reads "it is not the display's active window".
void CMainFrame::ActivateMainWindow(bool fromShowCommand) {
    const plat::HWND root = plat::GetAncestor(GetWindow(), plat::GA_ROOT);
    if (root == nullptr) {
        return;
    }
    // Four cases, tried in order: a hidden window is shown, a minimised one restored, one behind
    // others raised, and one already in front minimised. The last is the toggle, which a show
    // command must not trigger, hence `fromShowCommand`.
    if (!m_visible) {
        ShowOnUi(true);
        Activate();
    } else if (plat::IsIconic(root)) {
        plat::ShowWindow(root, plat::SW_SHOWNORMAL);
        Activate();
    } else if (plat::GetForegroundWindow() != root) {
        plat::SetWindowPos(root, nullptr, 0, 0, 0, 0, plat::SWP_SHOWWINDOW | plat::SWP_NOMOVE | plat::SWP_NOSIZE);
        Activate();
    } else if (!fromShowCommand) {
        ShowOnUi(false);
    }
}

void CMainFrame::BringToFront() {
    const plat::HWND root = plat::GetAncestor(GetWindow(), plat::GA_ROOT);
    ShowOnUi(true);
    // ShowOnUi does nothing for a window that is minimised but counts as visible, so the restore
    // has to be made here.
    if (plat::IsIconic(root)) {
        plat::ShowWindow(root, plat::SW_RESTORE);
    }
    ForceForegroundWindow(root, GetLog());
    plat::SetActiveWindow(root);
}

bool CMainFrame::IsMainWindowIconic() {
    const plat::HWND window = GetWindow();
    return window != nullptr && plat::IsIconic(window);
}

void CMainFrame::ToggleTopmost() {
    const plat::HWND window = GetWindow();
    // The state is read from the window each time, so no flag of our own can drift from it.
    // SetWindowPos changes the style bit; it is not written directly.
    const bool topmost = (plat::GetWindowLongPtr(window, plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST) != 0;
    plat::SetWindowPos(window, topmost ? plat::HWND_NOTOPMOST : plat::HWND_TOPMOST, 0, 0, 0, 0,
                       plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE);
}

void CMainFrame::NotifySignInDialog(int code, bool retry) {
    if (const auto panel = GetSignInPanel()) {
        panel->SetError(code, retry);
    }
}

void CMainFrame::OnSessionStateChanged(SessionState state) {
    CHeadlessFrame::OnSessionStateChanged(state);
    UpdateActiveView();
    if (state == SessionState::SignedIn) {
        OnUiThread("mute watch", [this] { WatchOutputMute(); });
    }
    // The title is set by a posted message, so this also works when the state changes on another
    // thread.
    if (const plat::HWND window = GetWindow()) {
        plat::PostMessage(window, kSetWindowText, 0, 0);
    }
    // The status message is edited in place only while signed in.
    OnUiThread("editable", [this, state] {
        if (!plat::IsWindow(m_statusBar.m_hWnd)) {
            return;
        }
        // An edit in progress is ended before editing is switched off, so no open edit box is left
        // behind on a bar that is no longer editable. `state` was captured by value: a queued call
        // applies the state it was queued for.
        if (state != SessionState::SignedIn) {
            m_statusBar.RequestEndEdit();
        }
        m_statusBar.SetEditable(state == SessionState::SignedIn);
    });
}

void CMainFrame::ShowWarning(const std::wstring& text, const std::wstring& title) {
    CMainFrameImpl::ShowWarning(text, title);
    const plat::HWND window = GetWindow();
    if (window == nullptr) {
        return;
    }
    // Each warning has its box: none replaces another still waiting.
    const auto show = [window, text, title] { plat::MessageBox(window, text, title, plat::MB_ICONWARNING); };
    // On the UI thread this returns only when the box has been closed; from another thread it
    // returns at once and the box opens later.
    if (std::this_thread::get_id() == m_uiThread) {
        show();
    } else {
        m_dispatcher->PostFor(window, show);
    }
}

std::vector<std::shared_ptr<BUDDY_::CItem>> CMainFrame::GetSelectedContacts() {
    std::vector<std::shared_ptr<BUDDY_::CItem>> items;
    if (const auto contacts = GetContactsWindow()) {
        contacts->GetSelectedItems(items);
    }
    return items;
}

void CMainFrame::TickWindowSteps() {
    plat::PostMessage(GetWindow(), kCheckTray, 0, 0);
    TickDeviceSettle();
    KeepActiveItem();
    if (const auto detector = GetActivityDetector()) {
        detector->Check(GetTickCount64Ms());
    }
    // The activation is taken only when a single instance is enforced. Passing true keeps a window
    // that is already in front from being minimised by the request.
    if (m_singleInstance != nullptr && !GetSettings()->GetAllowMultipleInstances() &&
        m_singleInstance->TakeActivation()) {
        ActivateMainWindow(true);
    }
    CheckChatHeartbeat();
    // The gateway text is built anew on each tick, but only while signed in with a contact list
    // and in gateway mode.
    if (GetSessionState() == SessionState::SignedIn && GetBuddyList() && IsGatewayMode()) {
        SetGatewayStatusText(shell::BuildGatewayStatusText(GatewayStatusNow()));
    }
}

// The gateway's statistics as its status text names them: a side without its interface has failed, one that
// transmits or receives is active.
shell::GatewayStatus CMainFrame::GatewayStatusNow() {
    const controller::GatewayStatistics statistics = GetGatewayStatistics();
    shell::GatewayStatus status;
    // Both times are in milliseconds, and the division drops the rest: made at 10000 and read at
    // 75500 gives 65 seconds.
    status.upSeconds = (GetTickCount64Ms() - statistics.madeAt) / 1000;
    // Index 0 of the kind names is the transmitting side, index 1 the receiving one. The third
    // value is the failure mark, set when the radio interface is null.
    status.tx = {statistics.kindNames[0], statistics.transmissions, !GetRadioOutput(), statistics.transmitting};
    status.rx = {statistics.kindNames[1], statistics.receptions, !GetRadioInput(), statistics.receiving};
    status.queued = GetMessageQueue().GetCount();
    if (const auto manager = GetMessageManager()) {
        status.receiving = manager->HasPlaying();
        status.sending = manager->HasOutgoing();
    }
    return status;
}

void CMainFrame::NoteActivity(const plat::MSG& message) {
    const auto detector = GetActivityDetector();
    if (!message.input || !detector) {
        return;
    }
    // A move hands over only the position, without a time; a key or button press restarts the
    // detector with the current time directly.
    if (message.message == plat::WM_MOUSEMOVE) {
        detector->OnMousePosition(message.pt.x, message.pt.y);
    } else if (message.message == plat::WM_KEYDOWN || message.message == plat::WM_LBUTTONDOWN ||
               message.message == plat::WM_RBUTTONDOWN) {
        detector->Start(GetTickCount64Ms());
    }
}

bool CMainFrame::PreTranslateMessage(plat::MSG& message) {
    NoteActivity(message);
    // The order decides who gets a key that several could use. The status text being edited comes
    // first, so typing there is not taken for a shortcut; then the chat window, the accelerators,
    // the menu bar and last the panels. True means consumed, and the later ones never see the
    // message.
    if (plat::IsWindow(m_statusBar.m_hWnd) && m_statusBar.PreTranslateEditKey(message)) {
        return true;
    }
    if (const auto chat = GetChatWindow(); chat && chat->PreTranslateMessage(&message)) {
        return true;
    }
    if (m_accelerators && plat::TranslateAccelerator(GetWindow(), m_accelerators, &message)) {
        return true;
    }
    if (m_commandBar.PreTranslateMessage(message)) {
        return true;
    }
    for (CClientDialog* dialog : ClientDialogs()) {
        if (dialog != nullptr && dialog->PreTranslateMessage(message)) {
            return true;
        }
    }
    // Reached only by messages nobody consumed: TranslateMessage adds the character message for a
    // key press, and false leaves the dispatching to the caller.
    plat::TranslateMessage(&message);
    return false;
}

void CMainFrame::OnExit() {
    // The icon and the window disappear at once, before the base class goes on with the exit. The
    // tray object itself stays until OnDestroy.
    if (m_tray) {
        m_tray->Destroy();
    }
    plat::ShowWindow(GetWindow(), plat::SW_HIDE);
    CHeadlessFrame::OnExit();
}

void CMainFrame::OnClose() {
    // Closing only minimises; the program ends by the exit command. The alert window is hidden and
    // not destroyed, so ShowCallAlertWindow can show the same one again.
    ShowOnUi(false);
    if (m_callAlert && plat::IsWindow(m_callAlert->m_hWnd)) {
        plat::ShowWindow(m_callAlert->m_hWnd, plat::SW_HIDE);
    }
}

void CMainFrame::StoreWindowRect() {
    plat::WINDOWPLACEMENT placement;
    if (plat::GetWindowPlacement(GetWindow(), &placement)) {
        // This is the restored position, which holds also while the window is minimised; the
        // current bounds would then store a useless place.
        const plat::RECT& rect = placement.rcNormalPosition;
        GetSettings()->SetWindowRect(rect.left, rect.top, rect.right, rect.bottom);
    }
}

void CMainFrame::OnQueryEndSession() {
    Log(GetLog(), kLogInfo, L"QueryEndSession has been received, exiting");
    // The exit command is only posted here and runs later, when the session may already be ending.
    // So the position and the settings are stored now without waiting for it.
    PostMessageRetry(GetWindow(), plat::WM_COMMAND, kExitCommand, 0, kQueryEndSessionBudget);
    StoreWindowRect();
    GetSettings()->Save(L"");
}

void CMainFrame::Teardown() {
    SetExitRequested();
    RequestWorkerStop();
    // The worker may be blocked in a message it has sent to this thread. PeekMessage delivers such
    // messages even with PM_NOREMOVE, while posted ones stay queued; without it both threads could
    // wait for each other for good. The sleep keeps the loop from spinning.
    while (IsWorkerRunning()) {
        plat::MSG message;
        plat::PeekMessage(&message, nullptr, 0, 0, plat::PM_NOREMOVE);
        plat::Sleep(kTeardownStepMs);
    }
}

void CMainFrame::OnDestroy() {
    ReleaseSoundWatchdogs();
    DestroyCallAlertWindow();
    DestroyChatWindow();
    m_notify.reset();
    m_hotKeys.reset();
    // Teardown still lets sent messages through to HandleMessage. That is why the handlers there
    // check m_hotKeys, which is already gone by now.
    Teardown();
    m_tray.reset();
    DestroyConnectingIcons();
    if (m_accelerators) {
        plat::DestroyAcceleratorTable(std::exchange(m_accelerators, nullptr));
    }
    // The window handle is still valid during WM_DESTROY, so its placement can be read one last
    // time.
    StoreWindowRect();
}

plat::LRESULT CMainFrame::HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                        plat::LPARAM lParam) {
    // Registration gives 0 when it fails, and 0 is also the number of WM_NULL. Without the second
    // check such a message would be taken for a new taskbar.
    if (message == m_taskbarCreated && m_taskbarCreated != 0) {
        OnTaskbarCreated();
        return 0;
    }
    switch (message) {
        case plat::WM_SIZE:
            Layout();
            return 0;
        case plat::WM_CLOSE:
            // Until an exit has been requested, closing is answered here and the window survives.
            // During the exit the message goes on to the base class.
            if (!IsExiting()) {
                OnClose();
                return 0;
            }
            DestroyCallAlertWindow();
            break;
        case plat::WM_DESTROY:
            OnDestroy();
            break;
        case plat::WM_ERASEBKGND:
            // Nonzero tells the system that the background is done. The bars and the active panel
            // cover the client area, so erasing it first would only flicker.
            return 1;
        case plat::WM_GETMINMAXINFO:
            OnGetMinMaxInfo(*reinterpret_cast<plat::MINMAXINFO*>(lParam));
            return 0;
        case plat::WM_NCLBUTTONDBLCLK:
            // A double click on the frame switches always-on-top. MakeWindow leaves out the
            // maximise box, so the default handling that follows does not maximise the window.
            ToggleTopmost();
            return plat::DefWindowProc(window, message, wParam, lParam);
        case plat::WM_SHOWWINDOW:
            m_visible = wParam != 0;
            return 0;
        case kShowSharedImage:
            OnShowSharedImage();
            return 0;
        case NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_APPLIED:
            OnOptionsApplied(reinterpret_cast<plat::HWND>(lParam));
            return 0;
        case NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_CLOSED:
            OnOptionsClosed(reinterpret_cast<plat::HWND>(lParam));
            return 0;
        case kPromoReady:
            OnPromoContentReady();
            return 0;
        case kMessageNotification:
            // The headless frame's step follows: the next queued message may start.
            OnShowMessageNotification(wParam == kShowMessages);
            break;
        case plat::WM_MENUCOMMAND:
            OnMenuCommand(static_cast<std::size_t>(wParam));
            return 1;
        case plat::WM_INITMENUPOPUP:
            return OnInitMenuPopup(wParam, lParam);
        case plat::WM_MEASUREITEM:
            // Owner-drawn items that m_menuImages does not know fall through to the base class,
            // here and in WM_DRAWITEM.
            if (m_menuImages.Measure(*reinterpret_cast<plat::MEASUREITEMSTRUCT*>(lParam))) {
                return 1;
            }
            break;
        case plat::WM_DRAWITEM:
            if (m_menuImages.Draw(*reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam))) {
                return 1;
            }
            break;
        case plat::WM_COMMAND:
            if (OnCommand(plat::LOWORD(wParam))) {
                return 0;
            }
            break;
        case plat::WM_HOTKEY:
            if (m_hotKeys) {
                m_hotKeys->OnHotKey(wParam);
            }
            return 0;
        case plat::WM_TIMER:
            // Timers that are not the hot keys' own go on to the base class.
            if (m_hotKeys && m_hotKeys->OnTimer(wParam)) {
                return 0;
            }
            break;
        case plat::WM_INPUT:
            if (m_hotKeys) {
                m_hotKeys->OnRawInput(lParam);
            }
            return 0;
        case plat::WM_WTSSESSION_CHANGE:
            OnSessionChange(wParam);
            return 0;
        case kCallAlertWindow:
            // Bit 1 is force and bit 2 is close. The alert window posts 2 when it has removed an
            // entry itself: close unless more are pending. A 0 is a plain request that counts
            // towards the spacing.
            ShowCallAlertWindow((wParam & 1) != 0, (wParam & 2) != 0);
            return 0;
        case kCheckTray:
            OnCheckTrayIcon();
            return 0;
        case kRefreshStatus:
            OnRefreshStatus();
            return 0;
        case kUpdateTitle:
            OnUpdateTitle();
            return 0;
        case kSetWindowText:
            OnUpdateWindowText();
            return 0;
        case kEmergency:
            OnEmergency(wParam != 0, lParam != 0);
            return 0;
        case kEmergencyDialog:
            OnShowEmergencyDialog();
            return 0;
        case kDestroyChatWindow:
            OnDestroyChatWindow();
            return 0;
        case dialogs::kStorageFailureMessage:
            OnStorageFailure(lParam);
            return 0;
        case kAudioDeviceChanged:
            OnAudioDeviceChanged(wParam, lParam);
            return 0;
        case kSwitchAudioDevice:
            OnSwitchAudioDevice(wParam, lParam);
            return 0;
        case kOutputMuteChanged:
            OnOutputMuteChanged(lParam != 0);
            return 0;
        default:
            break;
    }
    // Takes what the switch does not know and the cases that end in break, so for these the base
    // class acts after the step above.
    return CHeadlessFrame::HandleMessage(window, message, wParam, lParam);
}
