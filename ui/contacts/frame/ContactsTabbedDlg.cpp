/*
 * Builds and runs the frame window that holds the talk button, the search field, the banner and
 * the tabs. The constructor makes the tab objects, while their windows come later, when
 * WM_INITDIALOG runs the setup steps in a fixed order. From then on the message map routes
 * messages to the handlers, and m_current names the tab that receives focus, keys and talk
 * requests. Refreshes requested through Refresh are posted and then passed to the tabs in turn.
 */
#include "ui/contacts/frame/CContactsTabbedDlg.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/RequiredServices.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/frame/CAdHocsDlg.h"
#include "ui/contacts/frame/ContactTexts.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/CFavTabDlg.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/contacts/tabs/RoleRecordRequest.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/talk/CMessageButton.h"

using namespace plat;

namespace {

// The tab strip on top, the selected title bold, hot tracking, tooltips.
constexpr DWORD kTabStyles = 0x6040;

}  // namespace

// The comma expression checks the services while m_services is being initialised. Members are
// initialised in the order the class declares them, so m_services has to stay declared ahead of
// m_client for the check to come before the client pointer is dereferenced.
CContactsTabbedDlg::CContactsTabbedDlg(const Services& services)
    : m_services(
          (foundation::RequireServices(services.contacts.IsComplete(), "CContactsTabbedDlg"), services.contacts)),
      m_dialogs(services.dialogs),
      m_client(*services.contacts.client),
      m_tabIcons(this),
      m_talkButton(std::make_shared<CMessageButton>(&m_client)) {
    const auto settings = m_client.GetSettings();
    m_historyEnabled = settings && settings->GetEnableHistory();
    // Made before the tab services below, which take a raw pointer to it. Ownership stays with
    // m_drawing, so that pointer is good only as long as this frame keeps the object.
    m_drawing = std::make_unique<CContactDrawing>(m_client, this, *this, [this] { m_talkButton->Release(false); });
    CContactsTabDlg::Services tab;
    tab.contacts = m_services;
    tab.drawing = m_drawing.get();
    tab.icons = this;
    // These callbacks capture the frame itself. The tabs are shared objects, so a tab kept alive
    // elsewhere must not call them once the frame is gone.
    tab.talkButton = {[this] { m_talkButton->SyncPressedState(true, false); },
                      [this] { m_talkButton->SyncPressedState(false, false); },
                      [this](bool allowed) { m_talkButton->SetTalkAllowed(allowed); }};
    tab.requestRoleRecord = contactsui::MakeRoleRecordRequest(m_client);
    m_contacts = std::make_shared<CContactsTabDlg>(tab, *this);
    m_favourites = std::make_shared<CFavTabDlg>(tab, *this);
    m_recents = std::make_shared<CRecentTabDlg>(CRecentTabDlg::Services{m_services, this, tab.talkButton}, *this);
    m_adHocs = std::make_shared<CAdHocsDlg>(*this);
    // Set before any window exists, because methods such as FocusDefaultControl and
    // PreTranslateMessage use m_current without a null check.
    m_current = m_contacts;
}

CContactsTabbedDlg::~CContactsTabbedDlg() {
    // The handle may already be dead if the parent window went first, hence the IsWindow test.
    // Destroying the window here, while the members still exist, lets WM_DESTROY be handled by a
    // whole object.
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        plat::DestroyWindow(m_hWnd);
    }
}

HWND CContactsTabbedDlg::Create(HWND parent) {
    return m_template.IsValid() ? CreateIndirect(m_template.Get(), parent) : nullptr;
}

bool CContactsTabbedDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                              DWORD mapId) {
    using Map = MessageMap<CContactsTabbedDlg>;
    // Built once, on the first message, and shared by all frames: it holds member pointers, and
    // the object is passed to Process on each call. The entry after AlternateMap(1) belongs to map
    // 1, apart from the frame's own messages, so WM_GETDLGCODE is handled only when mapId selects
    // that map.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CContactsTabbedDlg::OnInitDialog),
        Map::OnMessage(WM_SIZE, &CContactsTabbedDlg::OnSize),
        Map::OnMessage(WM_PAINT, &CContactsTabbedDlg::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CContactsTabbedDlg::OnEraseBackground),
        Map::OnMessage(WM_SYSCOLORCHANGE, &CContactsTabbedDlg::OnSysColorChange),
        Map::OnMessage(WM_DRAWITEM, &CContactsTabbedDlg::OnDrawItem),
        Map::OnMessage(WM_COMMAND, &CContactsTabbedDlg::OnCommand),
        Map::OnMessage(WM_TIMER, &CContactsTabbedDlg::OnTimer),
        Map::OnMessage(WM_CTLCOLORDLG, &CContactsTabbedDlg::OnCtlColorDlg),
        Map::OnMessage(WM_CTLCOLORSTATIC, &CContactsTabbedDlg::OnCtlColorStatic),
        Map::OnMessage(WM_DESTROY, &CContactsTabbedDlg::OnDestroy),
        Map::OnMessage(UM_LINK_ACTIVATED, &CContactsTabbedDlg::OnBannerLink),
        Map::OnMessage(UM_LINK_CLOSE, &CContactsTabbedDlg::OnBannerClose),
        Map::OnMessage(CTabbedChildWindow::kTabSelected, &CContactsTabbedDlg::OnTabSelected),
        Map::OnMessage(UM_REFRESH_TABS, &CContactsTabbedDlg::OnRefreshTabs),
        Map::OnMessage(UM_RESUME_VOX, &CContactsTabbedDlg::OnResumeVox),
        Map::OnMessage(UM_APPLY_SEARCH, &CContactsTabbedDlg::OnApplySearch),
        Map::OnMessage(UM_RELAYOUT, &CContactsTabbedDlg::OnRelayout),
        Map::AlternateMap(1),
        Map::OnMessage(WM_GETDLGCODE, &CContactsTabbedDlg::OnSearchFieldCode),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CContactsTabbedDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    // While this is set, OnTabSelected ignores selection messages, so adding tabs to the strip
    // cannot activate one that is only half set up.
    m_initialising = true;
    plat::ShowWindow(m_hWnd, SW_HIDE);
    LoadSplashLogo();
    if (const auto customization = m_client.GetCustomization()) {
        LoadImages(*customization);
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    m_initialSize = {client.right, client.bottom};
    plat::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls come first because SetUpTabs needs the talk button's preferred height and
    // stacks the tab frame against the search field. The texts come last, as the titles can be set
    // only on tabs that have windows.
    SetUpControls();
    SetUpTabs();
    Layout();
    RegisterControls();
    UpdateTexts();
    m_initialising = false;
    return 0;
}

// The talk button, the clear button, the search field and the banner, as the template made them (steps 3 to 8).
void CContactsTabbedDlg::SetUpControls() {
    const HWND talk = plat::GetDlgItem(m_hWnd, kTalkButton);
    m_talkButton->SubclassWindow(talk);
    m_talkButton->LoadImages();
    const HWND clear = plat::GetDlgItem(m_hWnd, kClearButton);
    plat::ShowWindow(clear, SW_HIDE);
    m_clearButton.SubclassWindow(clear);
    const auto customization = m_client.GetCustomization();
    // Without a customization the ordinary image is loaded. The button is sized from the image
    // below, so the image has to be loaded before that.
    m_clearButton.LoadImage(customization && customization->IsHighDpi());
    plat::SetWindowPos(clear, nullptr, 0, 0, m_clearButton.GetImageWidth(), m_clearButton.GetImageHeight(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_searchField = plat::GetDlgItem(m_hWnd, kSearchField);
    plat::ShowWindow(m_searchField, SW_HIDE);
    // The clear button lies over the field as a sibling window. With this style the field leaves
    // that area out when it paints, so it does not draw over the button.
    plat::SetWindowLongPtr(m_searchField, GWL_STYLE,
                           plat::GetWindowLongPtr(m_searchField, GWL_STYLE) | WS_CLIPSIBLINGS);
    m_searchSubclass.SubclassWindow(m_searchField);
    const HWND banner = plat::GetDlgItem(m_hWnd, kBanner);
    plat::ShowWindow(banner, SW_HIDE);
    m_banner = MakeLinkStatic(banner);
    // If no link control could be made, m_banner stays null; SetBanner and OnCtlColorStatic test
    // for that and leave the banner out.
    if (m_banner) {
        m_banner->SetHorizontalAlign(kit::kAlignCentre);
        m_banner->SetVerticalAlign(kit::kAlignMiddle);
        m_banner->SetMargins(4, 3);
        m_banner->SetBorder(true);
    }
    m_talkButton->SetHandlers([this](int source) { return OnTalkPress(source); }, [this] { OnTalkRelease(); });
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    const int height = m_talkButton->GetPreferredHeight();
    // In a client area 400 high with a preferred height of 40, the button's top is at 400 - 40 - 3
    // = 357, which leaves 3 pixels beneath it.
    plat::SetWindowPos(talk, nullptr, client.left, client.bottom - height - 3, client.right - client.left, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tab frame and the tabs in it (steps 9 to 14).
void CContactsTabbedDlg::SetUpTabs() {
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // The 6 pixels are the gap of 3 below the talk button and another 3 above it: with a client
    // height of 400 and a button height of 40, the tabs end at 354 and the button starts at 357.
    client.bottom -= m_talkButton->GetPreferredHeight() + 6;
    m_tabFrame.SetReflectNotifications(true);
    m_tabFrame.SetTabStyles(kTabStyles);
    const HWND frame = m_tabFrame.Create(m_hWnd, client, WS_EX_CONTROLPARENT);
    m_tabFrame.SetTabResources(&m_tabIcons);
    // Each call puts a window directly behind the one before: search field, tab frame, talk
    // button. The dialog's Tab key follows this order, and WS_EX_CONTROLPARENT lets it go on into
    // the frame's children.
    plat::SetWindowPos(m_searchField, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    plat::SetWindowPos(frame, m_searchField, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    plat::SetWindowPos(m_talkButton->GetHwnd(), frame, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND contacts = m_contacts->Create(frame);
    m_tabIcons.AddTab(contacts, m_contacts);
    // The member holds the base type, while Create is called on the derived one. The cast holds
    // because the constructor stores a CFavTabDlg here; the recents tab below relies on the same
    // rule.
    const HWND favourites = std::static_pointer_cast<CFavTabDlg>(m_favourites)->Create(frame);
    m_tabIcons.AddTab(favourites, m_favourites);
    const HWND recents = std::static_pointer_cast<CRecentTabDlg>(m_recents)->Create(frame);
    m_tabIcons.AddTab(recents, m_recents);
    // The contacts list's font serves the drawing and the tab strip too, so the contacts window
    // has to exist by now.
    const auto font = reinterpret_cast<HFONT>(
        plat::SendMessage(plat::GetDlgItem(contacts, CContactsTabDlg::kList), WM_GETFONT, 0, 0));
    m_drawing->SetFonts(font, contacts);
    m_tabFrame.SetTabFont(font);
    std::wstring title;
    // GetTitle gives two results: it returns the image index and fills the title, so the one
    // string can be reused for each tab.
    const int image = m_contacts->GetTitle(title);
    m_tabFrame.AddTab(contacts, "contacts", title, image);
    const int favouritesImage = m_favourites->GetTitle(title);
    m_tabFrame.AddTab(favourites, "favs", title, favouritesImage);
    const int recentsImage = m_recents->GetTitle(title);
    m_tabFrame.AddTab(recents, "recents", title, recentsImage);
    plat::ShowWindow(recents, SW_HIDE);
    plat::ShowWindow(favourites, SW_HIDE);
    UpdateTabStrip();
    // Selection messages are ignored during setup, so the first tab is made current and activated
    // by hand.
    m_current = m_contacts;
    m_contacts->Activate();
}

LRESULT CContactsTabbedDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    if (m_animating) {
        plat::KillTimer(m_hWnd, kAnimationTimer);
        m_animating = false;
    }
    plat::KillTimer(m_hWnd, kSplashTimer);
    // Messages that still arrive during destruction then find no banner and skip it.
    m_banner = nullptr;
    handled = false;
    return 0;
}

LRESULT CContactsTabbedDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool&) {
    if (wParam == kAnimationTimer) {
        StepAnimations();
    } else if (wParam == kSplashTimer) {
        StepSplash();
    }
    return 0;
}

LRESULT CContactsTabbedDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!item) {
        return 0;
    }
    // The talk button is offered the item first; the clear button draws only if that was refused
    // and the item is its own window.
    if (!m_talkButton->OnDrawItem(*item) && item->hwndItem == m_clearButton.GetHwnd()) {
        m_clearButton.OnDrawItem(*item);
    }
    return 1;
}

LRESULT CContactsTabbedDlg::OnCtlColorDlg(UINT, WPARAM, LPARAM, bool&) {
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CContactsTabbedDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (m_banner && reinterpret_cast<HWND>(lParam) == m_banner->GetHwnd()) {
        // System colour brushes belong to Windows, so nobody has to delete this one, and nobody
        // may.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
    }
    handled = false;
    return 0;
}

LRESULT CContactsTabbedDlg::OnSysColorChange(UINT, WPARAM, LPARAM, bool& handled) {
    // The logo is loaded against the button-face colour, so a change of system colours makes the
    // old bitmap's background wrong.
    LoadSplashLogo();
    handled = false;
    return 0;
}

// The splash's logo drawn for the button face, one frame as wide as it is high.
void CContactsTabbedDlg::LoadSplashLogo() {
    const auto customization = m_client.GetCustomization();
    const HBITMAP logo = customization ? customization->LoadPng251(GetSysColor(COLOR_BTNFACE)) : nullptr;
    // If the load fails or there is no customization, the previous logo and its frame size stay. A
    // strip 480 wide and 48 high gives frames of 48 by 48, ten in all.
    if (logo && m_splashLogo.SetBitmap(logo)) {
        m_splashLogo.SetFrameHeight(m_splashLogo.GetBitmapHeight());
        m_splashLogo.SetFrameWidth(m_splashLogo.GetBitmapHeight());
    }
}

LRESULT CContactsTabbedDlg::OnTabSelected(UINT, WPARAM wParam, LPARAM, bool&) {
    if (m_initialising) {
        return 0;
    }
    // A window that is no tab's changes nothing.
    const Tab selected = TabOf(reinterpret_cast<HWND>(wParam));
    if (!selected) {
        return 0;
    }
    m_current = selected;
    // The new tab is already in m_current here, and the others are deactivated before it is
    // activated. Tabs that were not active get the call as well, so Deactivate has to bear being
    // repeated.
    for (const Tab& tab : {Tab(m_contacts), m_recents, m_favourites, m_adHocs}) {
        if (tab != m_current) {
            tab->Deactivate();
        }
    }
    m_current->Activate();
    return 0;
}

CContactsTabbedDlg::Tab CContactsTabbedDlg::TabOf(HWND window) {
    // A tab whose window has not been created has a null handle too, so a null argument would
    // otherwise match it in the loop.
    if (!window) {
        return nullptr;
    }
    for (const Tab& tab : {Tab(m_contacts), m_recents, m_favourites, m_adHocs}) {
        if (tab->GetHwnd() == window) {
            return tab;
        }
    }
    return nullptr;
}

LRESULT CContactsTabbedDlg::OnRefreshTabs(UINT, WPARAM, LPARAM, bool&) {
    // Nothing is refreshed while the frame, or any parent of it, is hidden, and the request is not
    // kept for later.
    if (plat::IsWindowVisible(m_hWnd)) {
        ForEachTab([](CContactsTabDlgBase& tab) { tab.Refresh(); });
    }
    return 0;
}

// The contacts, recents, favourites and ad-hoc tabs, in this order.
void CContactsTabbedDlg::ForEachTab(const std::function<void(CContactsTabDlgBase&)>& call) {
    // Tabs are called whether or not they have a window, so the callback must not count on one.
    for (const Tab& tab : {Tab(m_contacts), m_recents, m_favourites, m_adHocs}) {
        call(*tab);
    }
}

std::wstring CContactsTabbedDlg::Text(const char* key, const wchar_t* fallback) const {
    const auto language = m_client.GetLanguage();
    const auto section = language && key ? language->GetSection("contacts") : nullptr;
    std::wstring text = section ? section->GetText(key) : std::wstring();
    // The fallback covers a null key, no language, no section and an empty translation alike. It
    // must not be null itself, as a string is built from it.
    return text.empty() ? std::wstring(fallback) : text;
}

bool CContactsTabbedDlg::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageRetry(m_hWnd, message, wParam, lParam, 500);
}

SIZE CContactsTabbedDlg::GetInitialSize() {
    return m_contacts->GetInitialSize();
}

SIZE CContactsTabbedDlg::GetMinimumSize() {
    return m_contacts->GetMinimumSize();
}

void CContactsTabbedDlg::FocusDefaultControl() {
    m_current->FocusDefaultControl();
}

// The favourites list has the first look at its keys, before the current tab's pre-translation.
bool CContactsTabbedDlg::PreTranslateMessage(MSG& message) {
    const HWND favourites = m_favourites->GetHwnd();
    // This is for the favourites list having the focus while another tab is current. When
    // favourites is the current tab, the usual call below reaches it, and the test keeps it from
    // seeing a key twice.
    const bool inFavourites =
        favourites && m_current != m_favourites && plat::GetFocus() == plat::GetDlgItem(favourites, CFavTabDlg::kList);
    // The first taker ends the chain. Dialog navigation comes last, so a tab can claim Tab, Enter
    // or the arrow keys before they move the focus.
    return (inFavourites && m_favourites->PreTranslateMessage(message)) || m_current->PreTranslateMessage(message) ||
           (m_hWnd && plat::IsDialogMessage(m_hWnd, &message));
}

void CContactsTabbedDlg::Show(bool show) {
    if (!m_hWnd) {
        return;
    }
    if (show) {
        // The children are set right before the frame itself appears. In gateway mode the talk
        // button and the tabs stay hidden, so the empty notices need no update.
        const bool gateway = m_client.IsGatewayMode();
        plat::ShowWindow(m_talkButton->GetHwnd(), gateway ? SW_HIDE : SW_SHOW);
        plat::ShowWindow(m_tabFrame.GetHwnd(), gateway ? SW_HIDE : SW_SHOW);
        if (!gateway) {
            ForEachTab([](CContactsTabDlgBase& tab) { tab.UpdateEmptyNotice(); });
        }
    }
    plat::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CContactsTabbedDlg::Refresh() {
    // Posted, so the caller returns before any tab has refreshed.
    Post(UM_REFRESH_TABS);
}

void CContactsTabbedDlg::UpdateTexts() {
    m_drawing->LoadTexts();
    for (const Tab& tab : {m_recents, Tab(m_contacts), m_favourites}) {
        tab->UpdateTexts();
        std::wstring title;
        tab->GetTitle(title);
        // The texts are updated even for a tab with no window yet; only its title on the strip has
        // to wait.
        if (tab->GetHwnd()) {
            m_tabFrame.SetTabText(tab->GetHwnd(), title);
        }
    }
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        // The two tables are matched by index, so kContactTexts needs at least as many entries as
        // m_texts, in the same order.
        m_texts[i] = Text(contactsui::kContactTexts[i].key, contactsui::kContactTexts[i].english);
    }
    m_splashText = {-1, -1, -1, -1};
}
