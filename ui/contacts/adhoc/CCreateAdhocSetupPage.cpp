/*
 * Runs the page on which contacts are picked and the conversation is named. Initialisation creates
 * the hosts and the picks, then attaches both lists to them. The lists hold only a row count:
 * drawing fetches each item from the current snapshot by its row number, so every change to the
 * picks must be followed by kRefresh. Two flags, one for the name and one for added participants,
 * decide whether Next is enabled.
 */
#include "ui/contacts/adhoc/CCreateAdhocSetupPage.h"

#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewStyles.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/adhoc/CCreateAdhocTimerPage.h"

using namespace plat;

namespace WIZARDS {
namespace {

constexpr int kColumnWidth = 10000;
constexpr UINT kMeasuredRowWidth = 100;

}  // namespace

// The base class reads `conversation` before it is moved into the member, and m_existing tests the
// member, since the parameter is empty by then.
CCreateAdhocSetupPage::CCreateAdhocSetupPage(CClient& client, std::shared_ptr<BUDDY_::CAdHoc> conversation,
                                             CCreateAdhocTimerPage& timer)
    : CPropPage(conversation ? L"Update conversation" : L"Create new conversation", L"Add contacts and title"),
      m_client(client),
      m_conversation(std::move(conversation)),
      m_timer(timer),
      m_existing(m_conversation != nullptr),
      m_drawing(client, false),
      m_allList(&client, "favs"),
      m_participantsList(&client, "favs") {}

CCreateAdhocSetupPage::~CCreateAdhocSetupPage() = default;

bool CCreateAdhocSetupPage::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                                 DWORD mapId) {
    using Map = MessageMap<CCreateAdhocSetupPage>;
    // One table serves every instance: it holds only member pointers, and the page is passed to
    // Process. What no entry handles goes on to CPropPage.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CCreateAdhocSetupPage::OnInitDialog),
        Map::OnMessage(kRefresh, &CCreateAdhocSetupPage::OnRefresh),
        Map::OnMessage(WM_MEASUREITEM, &CCreateAdhocSetupPage::OnMeasureItem),
        Map::OnMessage(WM_DRAWITEM, &CCreateAdhocSetupPage::OnDrawItem),
        Map::OnCommand(kAdd, BN_CLICKED, &CCreateAdhocSetupPage::OnAdd),
        Map::OnCommand(kName, EN_CHANGE, &CCreateAdhocSetupPage::OnNameChanged),
        Map::Chain<CPropPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// Returns a reference, so before the picks exist it needs the static null snapshot to refer to;
// callers must test for null.
const AdhocPicks::Snapshot& CCreateAdhocSetupPage::SnapshotOf(bool participants) const {
    static const AdhocPicks::Snapshot none;
    if (!m_picks) {
        return none;
    }
    return participants ? m_picks->GetParticipantsSnapshot() : m_picks->GetAddable();
}

// The hosts and picks must exist before the lists are set up and refreshed, because the lists call
// the hosts and the hosts read the picks' snapshots through the page.
LRESULT CCreateAdhocSetupPage::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    m_allHost = std::make_shared<CListViewHostAux>(*this, m_drawing, false);
    m_participantsHost = std::make_shared<CListViewHostAux>(*this, m_drawing, true);
    m_picks.emplace(m_client.GetBuddyList(), Utf8ToWide(m_client.GetUsername()), m_conversation);
    if (m_existing) {
        SetDlgItemText(kName, m_conversation->GetProfileFullName());
        // Set from the start for an existing conversation, so UpdateNext enables Next without an
        // edit.
        m_nameChanged = true;
    }
    SetDlgItemText(kAdd, L"\u00BB");
    SetUpList(m_allList, kAllContacts, m_allHost);
    SetUpList(m_participantsList, kParticipants, m_participantsHost);
    m_drawing.SetFonts(reinterpret_cast<HFONT>(SendDlgItemMessage(kAllContacts, WM_GETFONT, 0, 0)), m_hWnd);
    SendMessage(kRefresh, 0, 0);
    // Left unhandled so that CPropPage also gets the message.
    handled = false;
    return 0;
}

// Visual styles never run here, so the lists keep their classic look.
void CCreateAdhocSetupPage::SetUpList(CSimpleContactList& list, int id, const std::shared_ptr<CListViewHostAux>& host) {
    const HWND window = plat::GetDlgItem(m_hWnd, id);
    list.SubclassWindow(window);
    // The list gets the host as a raw pointer and a weak one, so the page's shared pointers keep
    // it alive. The hosts are declared before the lists in the class and are therefore destroyed
    // after them.
    list.SetCallbacks(host.get());
    list.SetHost(std::weak_ptr<CListViewHostDialog>(host));
    list.SetRowHeight(m_drawing.GetRowHeight());
    const CListViewCtrl view(window);
    view.InsertColumn(0, L"", kColumnWidth);
    // The first argument is the mask: just these two styles change and the others keep their
    // state.
    view.SetExtendedListViewStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                                  LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    SetWindowLongPtr(window, GWL_STYLE, GetWindowLongPtr(window, GWL_STYLE) | WS_CLIPSIBLINGS);
}

LRESULT CCreateAdhocSetupPage::OnRefresh(UINT, WPARAM, LPARAM, bool&) {
    RefreshList(m_allList, kAllContacts, SnapshotOf(false));
    RefreshList(m_participantsList, kParticipants, SnapshotOf(true));
    return 0;
}

void CCreateAdhocSetupPage::RefreshList(CSimpleContactList& list, int id, const AdhocPicks::Snapshot& snapshot) {
    const HWND window = plat::GetDlgItem(m_hWnd, id);
    const int count = snapshot ? snapshot->GetCount() : 0;
    RECT client{};
    plat::GetClientRect(window, &client);
    list.FitColumns(true, client.right, client.bottom, count);
    // LVSICF_NOSCROLL keeps the scroll position when the count changes, so adding a contact does
    // not make the list jump.
    CListViewCtrl(window).SetItemCountEx(count, LVSICF_NOSCROLL);
    list.FitColumns(false, client.right, client.bottom, count);
    // The whole list is repainted because the same row number may now stand for another contact.
    plat::InvalidateRect(window, nullptr, true);
}

// Answers for list views only; other control types go on to the base class. The height comes from
// the shared renderer, so the rows match what it draws.
LRESULT CCreateAdhocSetupPage::OnMeasureItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure.CtlType != ODT_LISTVIEW) {
        handled = false;
        return 0;
    }
    measure.itemWidth = kMeasuredRowWidth;
    measure.itemHeight = static_cast<UINT>(m_drawing.GetRowHeight());
    return 1;
}

LRESULT CCreateAdhocSetupPage::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const bool participants = draw.CtlID == static_cast<UINT>(kParticipants);
    if (!participants && draw.CtlID != static_cast<UINT>(kAllContacts)) {
        handled = false;
        return 0;
    }
    const auto& snapshot = SnapshotOf(participants);
    // A row the snapshot has no item for is left unpainted, but the message still counts as
    // handled.
    const auto item = snapshot ? snapshot->GetItem(static_cast<int>(draw.itemID)) : nullptr;
    if (item) {
        // The item state alone is not enough: the focus mark is drawn only while the list itself
        // has the keyboard focus.
        const bool focused = (draw.itemState & ODS_FOCUS) && plat::GetFocus() == draw.hwndItem;
        CListViewHostAux& host = participants ? *m_participantsHost : *m_allHost;
        host.DrawRow(item, draw.hDC, draw.rcItem, (draw.itemState & ODS_SELECTED) != 0, focused, false, true, false,
                     draw.hwndItem);
    }
    return 1;
}

// Starting at -1, each search continues after the last row found, so the rows are gathered in
// ascending order. They must all be gathered before Add, which replaces the snapshot they refer
// to.
LRESULT CCreateAdhocSetupPage::OnAdd(WORD, WORD, HWND, bool&) {
    const CListViewCtrl all(plat::GetDlgItem(m_hWnd, kAllContacts));
    std::vector<int> rows;
    for (int row = all.GetNextItem(-1, LVNI_ALL | LVNI_SELECTED); row >= 0;
         row = all.GetNextItem(row, LVNI_ALL | LVNI_SELECTED)) {
        rows.push_back(row);
    }
    const int added = m_picks->Add(rows);
    // Index -1 addresses every row. Selection belongs to row numbers, not contacts: after B is
    // taken from A, B, C, row 1 is C, which would otherwise appear selected.
    all.SetItemState(-1, 0, LVIS_SELECTED);
    SendMessage(kRefresh, 0, 0);
    // The flag is never reset, as participants are not removed, so Next needs updating just the
    // first time.
    if (added > 0 && !m_participantsAdded) {
        m_participantsAdded = true;
        UpdateNext();
    }
    return 0;
}

// The first change settles it; typing the old name back does not clear the flag.
LRESULT CCreateAdhocSetupPage::OnNameChanged(WORD, WORD, HWND, bool&) {
    if (!m_nameChanged) {
        m_nameChanged = true;
        UpdateNext();
    }
    return 0;
}

void CCreateAdhocSetupPage::UpdateNext() {
    // Without a frame there is no button to switch; the flags are kept and OnSetActive applies
    // them later.
    if (GetFrame()) {
        GetFrame()->SetNextEnabled(m_nameChanged || m_participantsAdded);
    }
}

bool CCreateAdhocSetupPage::OnSetActive() {
    // Sets the page's buttons first, so that UpdateNext has the last word on Next.
    GetFrame()->SetButtons(PSWIZB_NEXT | PSWIZB_CANCEL);
    UpdateNext();
    return true;
}

HWND CCreateAdhocSetupPage::OnQueryInitialFocus(HWND) {
    UpdateNext();
    return plat::GetDlgItem(m_hWnd, kAllContacts);
}

}  // namespace WIZARDS
