/*
 * Sets up and tears down the chat window and handles its layout, texts and hiding. OnInitDialog
 * makes the splitter first, then the browser and the input box inside it, and at the end registers
 * with the history. Messages and commands reach their handlers through one map. Closing by the
 * user hides the window, so conversations and drafts survive, while the destroy commands end it:
 * OnDestroy then undoes the registrations and stores the layout, and OnFinalMessage releases the
 * object.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/RequiredServices.h"
#include "history/CHistoryManager.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/MulDiv.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/conversation/chat/TextingHistoryListener.h"
#include "ui/conversation/chat/ZoomHint.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr WORD kListImage = 445;
constexpr WORD kListImageHighDpi = 446;
constexpr WORD kAlertImage = 447;
constexpr WORD kAlertImageHighDpi = 448;
constexpr WORD kImageImage = 449;
constexpr WORD kImageImageHighDpi = 450;
constexpr int kPointsPerInch = 72;

// A null client is accepted because the constructor's initializers call this before
// RequireServices has checked the services.
bool IsHighDpi(CClient* client) {
    const auto customization = client ? client->GetCustomization() : nullptr;
    return customization && customization->IsHighDpi();
}

// The message font enlarged by 8/5, its height taken in points at the screen's resolution where it is negative.
HFONT MakeInputFont() {
    LOGFONT font;
    if (!GetFontInfo(GetStockFont(DEFAULT_GUI_FONT), &font)) {
        return nullptr;
    }
    if (font.lfHeight < 0) {
        const HDC screen = GetDC(nullptr);
        const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) {
            ReleaseDC(nullptr, screen);
        }
        // Multiplying before dividing keeps the fraction 8/5 in whole numbers. A height of -11 at
        // 96 dpi is 8 points, enlarged to 12 (64 / 5 rounded down), which gives a height of -16.
        // The sign is kept because a negative height means character height and a positive one
        // cell height.
        const int points = MulDiv(-font.lfHeight, kPointsPerInch, dpi) * 8 / 5;
        font.lfHeight = -MulDiv(points, dpi, kPointsPerInch);
    } else {
        font.lfHeight = font.lfHeight * 8 / 5;
    }
    // The caller owns the font and must delete it.
    return CreateFontIndirect(&font);
}

}  // namespace

CTextingDialog::CTextingDialog(const Services& services)
    : m_client(services.client),
      m_settings(services.settings),
      m_buddyList(services.buddyList),
      m_historyManager(services.historyManager),
      m_webViewFactory(services.webView),
      m_openUrl(services.openUrl),
      m_zoomDialog(services.zoomDialog),
      m_uiThread(services.uiThread),
      m_listButton(IsHighDpi(services.client) ? kListImageHighDpi : kListImage),
      m_alertButton(
          std::make_shared<CThemedBitmapButton>(IsHighDpi(services.client) ? kAlertImageHighDpi : kAlertImage, true)),
      m_imageButton(
          std::make_shared<CThemedBitmapButton>(IsHighDpi(services.client) ? kImageImageHighDpi : kImageImage, true)) {
    // The zoom dialog is not among the required services; OnZoomLink tests for it before use.
    foundation::RequireServices(
        m_client && m_settings && m_buddyList && m_historyManager && m_webViewFactory && m_openUrl && m_uiThread,
        "CTextingDialog");
}

CTextingDialog::~CTextingDialog() {
    // The window goes before the font, because the input box uses the font until it is destroyed.
    if (m_hWnd) {
        DestroyWindow();
    }
    if (m_inputFont) {
        DeleteFont(m_inputFont);
    }
}

HWND CTextingDialog::Create(HWND owner) {
    if (!m_template.IsValid()) {
        return nullptr;
    }
    // Set before the window is created: OnInitDialog runs inside CreateIndirect and already copies
    // the owner's icons.
    m_owner = owner;
    return CreateIndirect(m_template.Get(), owner);
}

// Gives the dialog its keyboard handling, such as Tab, Enter and Escape. True means that the
// message has been processed and must not be dispatched again.
bool CTextingDialog::PreTranslateMessage(MSG* msg) {
    return m_hWnd && IsDialogMessage(m_hWnd, msg);
}

bool CTextingDialog::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    using Map = MessageMap<CTextingDialog>;
    // Built once, on the first message, and shared by later calls; the object comes in through
    // Process.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CTextingDialog::OnInitDialog),
        Map::OnMessage(WM_DESTROY, &CTextingDialog::OnDestroy),
        Map::OnMessage(WM_SIZE, &CTextingDialog::OnSize),
        Map::OnMessage(WM_SIZING, &CTextingDialog::OnSizing),
        Map::OnMessage(WM_GETMINMAXINFO, &CTextingDialog::OnGetMinMaxInfo),
        Map::OnMessage(WM_PAINT, &CTextingDialog::OnPaint),
        Map::OnMessage(WM_SHOWWINDOW, &CTextingDialog::OnShowWindow),
        Map::OnMessage(WM_DRAWITEM, &CTextingDialog::OnDrawItem),
        Map::OnMessage(WM_SYSCOMMAND, &CTextingDialog::OnSysCommand),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CTextingDialog::OnCtlColorStatic),
        Map::OnMessage(UM_CHAT_ZOOM_LINK, &CTextingDialog::OnZoomLink),
        Map::OnMessage(UM_CHAT_APPLY_ZOOM, &CTextingDialog::OnApplyZoom),
        Map::OnMessage(UM_CHAT_INSTALL_UI_HANDLER, &CTextingDialog::OnInstallUiHandler),
        Map::OnMessage(UM_CHAT_RELOAD_PAGE, &CTextingDialog::OnReloadPage),
        Map::OnMessage(UM_CHAT_LOAD_OLDER, &CTextingDialog::OnLoadOlder),
        Map::OnMessage(UM_CHAT_SELECT_CONVERSATION, &CTextingDialog::OnSelectConversation),
        Map::OnMessage(UM_CHAT_CLOSE_CONVERSATION, &CTextingDialog::OnCloseConversation),
        Map::OnMessage(UM_CHAT_TAB_BAR, &CTextingDialog::OnTabBar),
        Map::OnMessage(UM_CHAT_OPEN_AT_ITEM, &CTextingDialog::OnOpenAtItem),
        Map::OnMessage(UM_CHAT_PLAYBACK_REQUEST, &CTextingDialog::OnPlaybackRequest),
        Map::OnMessage(UM_CHAT_PLAYBACK_STARTED, &CTextingDialog::OnPlaybackStarted),
        Map::OnMessage(UM_CHAT_ACTIVATE, &CTextingDialog::OnActivate),
        Map::OnCommand(IDOK, &CTextingDialog::OnHide),
        Map::OnCommand(IDCANCEL, &CTextingDialog::OnHide),
        Map::OnCommand(kDestroyFirst, &CTextingDialog::OnDestroyCommand),
        Map::OnCommand(kDestroySecond, &CTextingDialog::OnDestroyCommand),
        Map::OnCommand(kSend, &CTextingDialog::OnSend),
        Map::OnCommand(kAlert, &CTextingDialog::OnAlert),
        Map::OnCommand(kImage, &CTextingDialog::OnImage),
        Map::OnCommand(kConversationList, &CTextingDialog::OnConversationCommand),
        Map::OnCommandRange(kFirstListItem, kLastListItem, &CTextingDialog::OnConversationListPick),
        Map::OnMessage(WM_COMMAND, &CTextingDialog::OnCommand),
    };
    // A nonzero answer tells Windows that the background is already erased, so nothing is cleared
    // before WM_PAINT.
    if (message == WM_ERASEBKGND) {
        result = 1;
        return true;
    }
    // Answered as handled with the measurements left as they came.
    if (message == WM_MEASUREITEM) {
        result = 1;
        return true;
    }
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// The order of the steps matters. The splitter must exist before the browser and input box, which
// are its children, the input box before its drop target, and the icon manager before the tabs
// receive it.
LRESULT CTextingDialog::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    SetUpButtons();
    ReadLayout();
    m_tabs.SetTabStyles(CDotNetTabCtrl::kStyleToolTips | CDotNetTabCtrl::kStyleBoldSelected |
                        CDotNetTabCtrl::kStyleHotTrack);
    // The callback reads the mark from m_conversations, so the icons need no copy of it that could
    // fall out of step.
    m_tabIcons = std::make_unique<CTextingTabIconManager>(
        m_client, [this](const std::string& key) { return m_conversations.IsUnread(key); });
    RECT client{};
    GetClientRect(&client);
    // The splitter bar follows the window frame: a frame of up to 6 pixels is used as it is, and a
    // wider one is halved, so 6 stays 6 and 8 becomes 4.
    int bar = GetSystemMetrics(SM_CYFRAME);
    if (bar > 6) {
        bar /= 2;
    }
    m_splitter.Create(m_hWnd, client, CSplitterWindow::kKeepBottomPane);
    m_splitter.SetBarThickness(bar);
    CreateBrowser();
    CreateInputBox();
    m_dropTarget = std::make_shared<CTextingDropTarget>(*this, m_inputBox);
    RegisterDragDrop(m_inputBox, m_dropTarget);
    PlaceControls();
    AnchorControls();
    m_tabs.SetTabResources(m_tabIcons.get());
    // From here the window keeps its own object alive until OnFinalMessage. The object must
    // already be owned by a shared_ptr, else shared_from_this throws.
    m_self = shared_from_this();
    Listen();
    kit::CopyWindowIcons(m_hWnd, m_owner);
    LoadTexts();
    UpdateButtons();
    plat::SetFocus(GetDlgItem(kSend));
    // Zero tells the dialog manager that the focus has been set here; a nonzero answer would let
    // it choose a control itself.
    return 0;
}

void CTextingDialog::SetUpButtons() {
    m_listButton.SubclassWindow(GetDlgItem(kConversationList));
    m_listButton.SetupImage();
    m_alertButton->SubclassWindow(GetDlgItem(kAlert));
    m_imageButton->SubclassWindow(GetDlgItem(kImage));
    // The template holds a static control, which the start's check of the templates knows, taken over in place.
    m_hint = MakeLinkStatic(GetDlgItem(kHintLine));
    if (m_hint) {
        m_hint->SetHorizontalAlign(kit::kAlignCentre);
        m_hint->SetVerticalAlign(kit::kAlignMiddle);
        m_hint->SetMargins(10, 2);
        m_hint->SetBorder(true);
        m_hint->SetNotifyTarget(m_hWnd);
    }
}

// A stored layout sets the window's size around the centre the template gave it, the splitter and the zoom.
void CTextingDialog::ReadLayout() {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t split = 0;
    std::int32_t zoom = 100;
    // With nothing stored the window keeps the template's size, and the zoom is 100.
    if (!m_settings->GetConversationLayout(width, height, split, zoom)) {
        m_storedSplit = 0;
        m_zoom = 100;
        return;
    }
    m_storedSplit = split;
    m_zoom = zoom;
    RECT now{};
    GetWindowRect(&now);
    // The position is not part of the layout, so the centre is kept: a window from 100 to 500 has
    // its centre at 300, and with a stored width of 600 it starts at 0.
    const int left = (now.left + now.right) / 2 - width / 2;
    const int top = (now.top + now.bottom) / 2 - height / 2;
    plat::SetWindowPos(m_hWnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTextingDialog::CreateInputBox() {
    // Made one pixel in size, as it is placed later. Its parent is the splitter, so GetDlgItem on
    // the dialog does not find it and m_inputBox must be used instead.
    m_inputBox = CreateWindowEx(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL |
                                    ES_NOHIDESEL | ES_WANTRETURN,
                                0, 0, 1, 1, m_splitter.GetHwnd(), kInputBox, nullptr);
    m_inputFont = MakeInputFont();
    if (m_inputBox && m_inputFont) {
        // The control uses the font without owning it, which is why the handle is kept for the
        // destructor.
        plat::SendMessage(m_inputBox, WM_SETFONT, reinterpret_cast<WPARAM>(m_inputFont), 0);
    }
}

void CTextingDialog::LoadTexts() {
    const conversation::SectionTexts dialog(m_client, "txt_dlg");
    const conversation::SectionTexts contacts(m_client, "contacts");
    // This text, m_defaultLocationTitle and m_you belong to no control; they are kept for the
    // pages that BuildPage composes later.
    m_loadPageText = dialog.Text("load_page", L"Load more messages");
    SetDlgItemText(kSend, dialog.Text("send", L"Send"));
    m_alertButton->SetTooltip(contacts.Text("call_alert", L"Send call alert"));
    m_imageButton->SetTooltip(contacts.Text("share_image", L"Share image..."));
    m_listButton.SetTooltip(dialog.Text("tabs_menu", L"Show conversations list"));
    m_defaultLocationTitle = dialog.Text("def_loc_title", L"Shared location");
    m_you = dialog.Text("you", L"You");
    ShowHint();
}

// The view of this platform is never older than the version the hint about it asks for, so only the zoom hint shows.
void CTextingDialog::ShowHint() {
    // The plain handle is used for showing and hiding because m_hint may be null when the link
    // control could not be made.
    const HWND hint = GetDlgItem(kHintLine);
    if (!m_showZoomHint) {
        plat::ShowWindow(hint, SW_HIDE);
        return;
    }
    const conversation::SectionTexts dialog(m_client, "txt_dlg");
    if (m_hint) {
        m_hint->SetText(conversation::ZoomHintMarkup(
            dialog.Text("zm_ttip", L"Use Ctrl+mouse wheel or click %here% to scale the text")));
    }
    // SW_SHOWNA shows the line without activating it, so the focus stays where it is.
    plat::ShowWindow(hint, SW_SHOWNA);
}

// The history tells the window through a listener of its own, registered while the window lives.
void CTextingDialog::Listen() {
    // OnContactChanged reads this copy of the handle and drops changes while it is null, so
    // StopListening clears it before anything else.
    m_window = m_hWnd;
    // The listener gets a weak reference, so a history that holds the listener does not keep the
    // dialog alive.
    m_listener = std::make_shared<TextingHistoryListener>(*m_uiThread, m_hWnd, weak_from_this());
    if (const auto history = m_historyManager()) {
        history->AddClient(m_listener);
    }
}

// The listener's slot goes back, so that the window made after this one is told too.
void CTextingDialog::StopListening() {
    m_window = nullptr;
    if (const auto history = m_historyManager(); history && m_listener) {
        history->ReplaceClient(m_listener, nullptr);
    }
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the splitter and view
// can still be asked for their values here. Clearing `handled` leaves the message to the default
// processing as well.
LRESULT CTextingDialog::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    StopListening();
    RevokeDragDrop(m_inputBox);
    if (m_view) {
        // The view's own zoom is what gets stored, so it must be read before the view is released
        // below.
        m_zoom = m_view->Zoom();
    }
    RECT window{};
    GetWindowRect(&window);
    m_settings->SetConversationLayout(window.right - window.left, window.bottom - window.top,
                                      m_splitter.GetSplitterPos(), m_zoom);
    m_view.reset();
    return 0;
}

// The window held itself while it lived; it may go once its last message is handled.
void CTextingDialog::OnFinalMessage(HWND) {
    m_self.reset();
}

LRESULT CTextingDialog::OnShowWindow(UINT, WPARAM wParam, LPARAM, bool& handled) {
    handled = false;
    // wParam is zero when the window is being hidden. GetViewedConversation depends on this flag.
    m_hidden = wParam == 0;
    return 0;
}

LRESULT CTextingDialog::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // Windows uses the low four bits of wParam itself, so they are masked off before comparing:
    // 0xF063 still counts as SC_CLOSE, which is 0xF060.
    if ((wParam & 0xFFF0) != SC_CLOSE) {
        handled = false;
        return 0;
    }
    // This way of closing counts the shown messages as read; OnHide leaves them as they are.
    MarkShownRead();
    HideToOwner();
    return 0;
}

// OK, Escape and the window manager's close would otherwise end the dialog and with it every conversation and draft.
LRESULT CTextingDialog::OnHide(WORD, WORD, HWND, bool&) {
    HideToOwner();
    return 0;
}

// Unlike OnHide this really ends the window, and OnDestroy stores the layout on the way.
LRESULT CTextingDialog::OnDestroyCommand(WORD, WORD, HWND, bool&) {
    DestroyWindow();
    return 0;
}

void CTextingDialog::HideToOwner() {
    // The owner comes forward before this window is hidden. Hiding an active window first would
    // let Windows pick the next one, possibly of another program.
    if (m_owner) {
        SetForegroundWindow(m_owner);
    }
    ShowWindow(SW_HIDE);
}

// Empty while the window is hidden, so a conversation that is current but out of sight does not
// count as viewed.
std::string CTextingDialog::GetViewedConversation() const {
    return m_hidden ? std::string() : m_conversations.CurrentKey();
}
