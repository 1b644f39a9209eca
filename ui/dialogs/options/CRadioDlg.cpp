/*
 * Edits the transmit and receive radio settings on two sub-pages behind one tab control. Each side
 * keeps a window and a record; a control's change is read back into a new record, and the page is
 * reported as modified only if that differs from the kept one. The sub-pages are subclassed, so
 * their notifications arrive in this class through the alternate message maps. Creating the window
 * must build both sub-pages before they are measured, placed and filled. Apply compares with the
 * stored settings again before it writes.
 */
#include "ui/dialogs/options/CRadioDlg.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/gdi/Region.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/wrappers/CTabCtrl.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/dialogs/options/RadioSubPage.h"
#include "ui/kit/links/CLinkStatic.h"

namespace NAdvOpt {

using namespace plat;

namespace {

// Page and alignment values for the link on the receive sub-page, which OnVoxLink follows.
constexpr int kVoxPage = 106;
constexpr WPARAM kLinkAlignment = 2;

// Hides first, so that the two overlapping sub-pages are not visible together.
void ShowOnly(HWND shown, HWND hidden) {
    plat::ShowWindow(hidden, SW_HIDE);
    plat::ShowWindow(shown, SW_SHOW);
}

}  // namespace

// The device names are copied once, in the order of their enumeration, so both sides offer the
// same lists for as long as the page object lives.
CRadioDlg::CRadioDlg(const PageServices& services) : CPageDlgImpl<310>(services, kPageId) {
    for (int i = 0; i < static_cast<int>(m_ports.GetCount()); ++i) {
        m_devices.ports.push_back(m_ports.GetName(i));
    }
    for (int i = 0; i < static_cast<int>(m_cm108.GetCount()); ++i) {
        m_devices.cm108.push_back(m_cm108.GetName(i));
    }
}

bool CRadioDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                     DWORD mapId) {
    using Map = MessageMap<CRadioDlg>;
    // Entries after an AlternateMap line answer only for that map's number. Keying buttons and
    // lists are in both, while the wake-up box is only in the first and the link only in the
    // second. A new control on a sub-page needs its entry in the matching alternate map, not in
    // the main one.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CRadioDlg::OnInitDialog),
        Map::OnMessage(WM_SIZE, &CRadioDlg::OnSize),
        Map::OnNotify(kTab, TCN_SELCHANGE, &CRadioDlg::OnTabChange),
        Map::Chain<CPageDlg>(),
        Map::AlternateMap(1),
        Map::OnCommand(radio::kVox, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommand(radio::kCom, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommand(radio::kCm108, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommandCode(CBN_SELENDOK, &CRadioDlg::OnListChange),
        Map::OnCommand(radio::kWakeUp, EN_KILLFOCUS, &CRadioDlg::OnWakeUpKillFocus),
        Map::OnNotify(radio::kWakeUpStep, UDN_DELTAPOS, &CRadioDlg::OnWakeUpStep),
        Map::AlternateMap(2),
        Map::OnCommand(radio::kVox, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommand(radio::kCom, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommand(radio::kCm108, BN_CLICKED, &CRadioDlg::OnKeying),
        Map::OnCommandCode(CBN_SELENDOK, &CRadioDlg::OnListChange),
        Map::OnMessage(UM_LINK_ACTIVATED, &CRadioDlg::OnVoxLink),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CRadioDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    m_tab = GetDlgItem(kTab);
    m_positioner.Attach(m_hWnd);
    m_positioner.SetHorizontalAnchor(m_tab, CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    m_positioner.SetVerticalAnchor(m_tab, CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    // The sub-pages and both tabs must exist before GrowToFit, which compares the sub-pages'
    // heights with the room the tab strip leaves. The tabs stay blank until Localise names them.
    MakeSubPages();
    const CTabCtrl tabs(m_tab);
    tabs.InsertItem(0, L"");
    tabs.InsertItem(1, L"");
    GrowToFit();
    // Needed even after GrowToFit, because no size message places the sub-pages when the page was
    // already tall enough.
    PlaceSubPages();
    tabs.SetCurSel(0);
    FillSide(m_tx);
    FillSide(m_rx);
    plat::SendMessage(plat::GetDlgItem(m_tx.window, radio::kWakeUp), EM_LIMITTEXT, 4, 0);
    plat::SendMessage(plat::GetDlgItem(m_tx.window, radio::kWakeUpStep), UDM_SETRANGE32, 0,
                      static_cast<LPARAM>(kLongestWakeUp));
    MakeLinkStatic(plat::GetDlgItem(m_tx.window, radio::kWakeUpLabel));
    EnableSide(m_tx, true);
    EnableSide(m_rx, true);
    ShowSelectedTab();
    return 1;
}

void CRadioDlg::MakeSubPages() {
    m_tx.window = m_txPage.Create(m_hWnd);
    m_rx.window = m_rxPage.Create(m_hWnd);
    // The sub-pages lie beside the tab control as children of the same page, and this style keeps
    // the tab control from drawing over them.
    plat::SetWindowLongPtr(m_tab, GWL_STYLE, plat::GetWindowLongPtr(m_tab, GWL_STYLE) | WS_CLIPSIBLINGS);
    if (const auto language = Client()->GetLanguage()) {
        language->ReplaceNameInDialogTexts(m_tx.window, LNG::tables::radioTransmitPage);
        language->ReplaceNameInDialogTexts(m_rx.window, LNG::tables::radioReceivePage);
    }
    m_txSubclass.SubclassWindow(m_tx.window);
    m_rxSubclass.SubclassWindow(m_rx.window);
    MakeLinkStatic(plat::GetDlgItem(m_rx.window, radio::kVoxLink));
    plat::SendMessage(plat::GetDlgItem(m_rx.window, radio::kVoxLink), LSM_SETVALIGN, kLinkAlignment, 0);
    // Both start hidden; ShowSelectedTab decides at the end of the setup which one is seen.
    plat::ShowWindow(m_tx.window, SW_HIDE);
    plat::ShowWindow(m_rx.window, SW_HIDE);
}

RECT CRadioDlg::TabInPage() const {
    RECT tab;
    plat::GetWindowRect(m_tab, &tab);
    // The count of 2 converts both corners of the rectangle, from screen to page coordinates.
    plat::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tab), 2);
    return tab;
}

RECT CRadioDlg::DisplayArea(const RECT& tab) const {
    RECT display = tab;
    plat::SendMessage(m_tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&display));
    return display;
}

// The page grows when the taller sub-page does not fit the tab control's display area.
void CRadioDlg::GrowToFit() {
    const RECT display = DisplayArea(TabInPage());
    LONG tallest = 0;
    for (const HWND sub : {m_tx.window, m_rx.window}) {
        RECT rect;
        plat::GetWindowRect(sub, &rect);
        tallest = std::max(tallest, rect.bottom - rect.top);
    }
    // With a display area 200 high and a taller sub-page of 230, the page grows by 30. The
    // resulting size message makes OnSize stretch the tab control and place the sub-pages.
    if (const LONG missing = tallest - (display.bottom - display.top); missing > 0) {
        RECT page;
        GetWindowRect(&page);
        SetWindowPos(nullptr, 0, 0, page.right - page.left, page.bottom - page.top + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The sub-pages sit in the tab control's display area, one pixel to the left; the tab control's region leaves that
// area out, so that it never paints over them. Done again whenever the tab control follows the page's size: a region
// of its old size would leave the rest of it painted by no one.
void CRadioDlg::PlaceSubPages() {
    const RECT tab = TabInPage();
    const RECT display = DisplayArea(tab);
    for (const HWND sub : {m_tx.window, m_rx.window}) {
        plat::SetWindowPos(sub, nullptr, display.left - 1, display.top, display.right - display.left,
                           display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Window regions count from the window's own corner. For a tab control at 10,10 to 310,210
    // with its display area from 14,32 to 306,206, the inner region runs from 4,22 to 296,199.
    const HRGN region = CreateRectRgn(0, 0, tab.right - tab.left, tab.bottom - tab.top);
    const HRGN inner = CreateRectRgn(display.left - tab.left, display.top - tab.top, display.right - tab.left,
                                     tab.bottom - tab.top - 1);
    CombineRgn(region, region, inner, RGN_DIFF);
    DeleteObject(inner);
    // The system owns the region once it is set, so only the inner one is deleted here.
    plat::SetWindowRgn(m_tab, region, true);
}

LRESULT CRadioDlg::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    // Size messages can come before the sub-pages are made, and there is nothing to place then.
    // The message stays unhandled so that the base page sees it too.
    if (m_tx.window && m_rx.window) {
        PlaceSubPages();
    }
    handled = false;
    return 0;
}

void CRadioDlg::ShowSelectedTab() {
    if (CTabCtrl(m_tab).GetCurSel() == 1) {
        // A balloon tip still open on the wake-up box would otherwise outlast the sub-page it
        // belongs to.
        plat::SendMessage(plat::GetDlgItem(m_tx.window, radio::kWakeUp), EM_HIDEBALLOONTIP, 0, 0);
        ShowOnly(m_rx.window, m_tx.window);
    } else {
        ShowOnly(m_tx.window, m_rx.window);
    }
}

LRESULT CRadioDlg::OnTabChange(int, NMHDR*, bool&) {
    ShowSelectedTab();
    return 0;
}

void CRadioDlg::OnNavigate(int argument) {
    // Selecting a tab from code sends no change notification, so the sub-pages are switched by
    // hand. Argument 1 is the receive tab, 0 the transmit tab.
    CTabCtrl(m_tab).SetCurSel(argument);
    ShowSelectedTab();
}

// Only the visible sub-page can be operated, so the selected tab tells which side a notification
// came from. As in ShowSelectedTab, anything but 1 counts as transmit.
CRadioDlg::Side& CRadioDlg::SelectedSide() {
    return CTabCtrl(m_tab).GetCurSel() == 1 ? m_rx : m_tx;
}

// The new record replaces the kept one, so repeating the same choice does not report another
// change.
void CRadioDlg::ReadBack(Side& side) {
    const CRadioPortSettings record = ReadSide(side);
    if (CRadioSettings::Differs(record, side.record)) {
        side.record = record;
        NotifyModified();
    }
}

LRESULT CRadioDlg::OnKeying(WORD, WORD id, HWND, bool&) {
    Side& side = SelectedSide();
    // Exactly one of the three keying buttons ends up checked. This comes before EnableSide and
    // ReadBack, so that both work with the new choice.
    for (const int button : {radio::kVox, radio::kCom, radio::kCm108}) {
        plat::CheckDlgButton(side.window, button, button == id ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableSide(side, false);
    ReadBack(side);
    return 0;
}

LRESULT CRadioDlg::OnListChange(WORD, WORD, HWND, bool&) {
    ReadBack(SelectedSide());
    return 0;
}

void CRadioDlg::ReadWakeUp() {
    const CRadioPortSettings record = ReadSide(m_tx);
    const HWND box = plat::GetDlgItem(m_tx.window, radio::kWakeUp);
    const std::wstring shown = std::to_wstring(record.wakeUpMs);
    // The box is rewritten only when its text is not the plain number: for a record of 50, a text
    // of 0050 becomes 50.
    if (plat::GetWindowText(box) != shown) {
        plat::SetWindowText(box, shown);
    }
    if (CRadioSettings::Differs(record, m_tx.record)) {
        m_tx.record = record;
        NotifyModified();
    }
}

LRESULT CRadioDlg::OnWakeUpKillFocus(WORD, WORD, HWND, bool&) {
    ReadWakeUp();
    return 0;
}

LRESULT CRadioDlg::OnWakeUpStep(int, NMHDR* header, bool&) {
    const auto& step = *reinterpret_cast<const NMUPDOWN*>(header);
    const HWND box = plat::GetDlgItem(m_tx.window, radio::kWakeUp);
    const std::wstring text = plat::GetWindowText(box);
    const auto current = static_cast<std::int64_t>(ReadWakeUpLength(text));
    // Only the direction of the step counts: 250 goes to 350 or 150. The signed type lets 50 go
    // down to -50 first, which the clamp turns into 0. At a limit the text stays equal and nothing
    // is reported.
    const std::int64_t next = std::clamp<std::int64_t>(current + (step.iDelta > 0 ? 100 : -100), 0, kLongestWakeUp);
    if (std::to_wstring(next) != text) {
        plat::SetWindowText(box, std::to_wstring(next));
        ReadWakeUp();
    }
    return 0;
}

LRESULT CRadioDlg::OnVoxLink(UINT, WPARAM, LPARAM, bool&) {
    NavigateTo(kVoxPage, 0);
    return 0;
}

void CRadioDlg::Load() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return;
    }
    CRadioPortSettings tx;
    CRadioPortSettings rx;
    settings->GetRadioSettings(tx, rx);
    // The records are the baseline that later edits are compared with, so they must match what
    // LoadSide shows.
    m_tx.record = tx;
    m_rx.record = rx;
    LoadSide(m_tx, tx);
    LoadSide(m_rx, rx);
    EnableSide(m_tx, false);
    EnableSide(m_rx, false);
}

void CRadioDlg::Localise() {
    const auto section = SettingsSection("radio");
    const auto language = Client()->GetLanguage();
    if (section && language) {
        language->ApplyDialogTexts(m_tx.window, LNG::tables::radioTransmitPage, *section);
        language->ApplyDialogTexts(m_rx.window, LNG::tables::radioReceivePage, *section);
    }
    const CTabCtrl tabs(m_tab);
    for (const auto& [index, key, fallback] :
         {std::tuple{0, "tx", L"TX (PC to Radio)"}, std::tuple{1, "rx", L"RX (Radio to PC)"}}) {
        // A tab item takes a pointer to writable text, so the string is a local copy that lives
        // until SetItem returns. The mask limits the call to the text, and the item's other fields
        // are not used.
        std::wstring text = TextOf(section, key, fallback);
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        tabs.SetItem(index, &item);
    }
    LocaliseSide(m_tx);
    LocaliseSide(m_rx);
}

// Stored and shown records are compared as the lists can show them; only a real change is stored, and only then
// are the radio interfaces rebuilt.
bool CRadioDlg::Apply() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return true;
    }
    CRadioPortSettings storedTx;
    CRadioPortSettings storedRx;
    settings->GetRadioSettings(storedTx, storedRx);
    // Both sides are read anew because the wake-up box reports only when it loses the focus, so a
    // number just typed may not be in the record yet. The comparison uses freshly fetched
    // settings, since ReadBack has already overwritten the records Load kept.
    m_tx.record = ReadSide(m_tx);
    m_rx.record = ReadSide(m_rx);
    if (CRadioSettings::Differs(m_tx.record, storedTx) || CRadioSettings::Differs(m_rx.record, storedRx)) {
        settings->SetRadioSettings(m_tx.record, m_rx.record);
        Client()->ReconfigureRadioInterfaces();
    }
    return true;
}

}  // namespace NAdvOpt
