/*
 * Edits the retention time and sharing of the local history and, on request, shows the database's
 * statistics and starts its defragmentation. Load copies the settings into m_hours and the
 * controls; edits in the box and steps of the arrows both end in m_hours, which Apply writes back.
 * The link and the poll timer both go through FillStatistics, whose result tells whether the store
 * could answer: the link then reveals the hidden controls, the timer then stops.
 */
#include "ui/dialogs/options/CHistoryOptDlg.h"

#include <array>
#include <string>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/UpDown.h"
#include "ui/dialogs/options/HistoryOptionTexts.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;
using NAdvOpt::HoursFromText;
using NAdvOpt::SteppedHours;

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 500;

// The statistics' labels and boxes, the Run button with its label, the shared-access box and the status's label.
constexpr std::array kStatisticsControls{1385, 1386, 1387, 1388, 1389, 1390, 1391, 1392, 1480, 1393, 1394};

}  // namespace

CHistoryOptDlg::CHistoryOptDlg(const PageServices& services) : CPageDlgImpl<408>(services, kPageId) {}

bool CHistoryOptDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    using Map = MessageMap<CHistoryOptDlg>;
    // Built once and shared by every instance, as it holds only member pointers; Process supplies
    // the object. What no entry handles goes on to CPageDlg.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CHistoryOptDlg::OnInitDialog),
        Map::OnCommand(kHours, EN_CHANGE, &CHistoryOptDlg::OnHoursChange),
        Map::OnNotify(kHoursUpDown, UDN_DELTAPOS, &CHistoryOptDlg::OnDeltaPos),
        Map::OnCommand(kSharedAccess, BN_CLICKED, &CHistoryOptDlg::OnSharedAccess),
        Map::OnCommand(kRun, BN_CLICKED, &CHistoryOptDlg::OnRun),
        Map::OnMessage(UM_LINK_ACTIVATED, &CHistoryOptDlg::OnLinkActivated),
        Map::OnMessage(WM_TIMER, &CHistoryOptDlg::OnTimer),
        Map::OnMessage(WM_SETCURSOR, &CHistoryOptDlg::OnSetCursor),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CHistoryOptDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::historyOptionsPage);
    SendDlgItemMessage(kHoursUpDown, UDM_SETRANGE32, NAdvOpt::kFewestHistoryHours, NAdvOpt::kMostHistoryHours);
    SendDlgItemMessage(kHoursUpDown, UDM_SETPOS32, 0, static_cast<LPARAM>(m_hours));
    SendDlgItemMessage(kHours, EM_LIMITTEXT, 32);
    MakeLinkStatic(GetDlgItem(kShowLink));
    // Without a history there is nothing the link could show.
    if (!Client()->GetHistoryManager()) {
        ::plat::ShowWindow(GetDlgItem(kShowLink), SW_HIDE);
    }
    return 1;
}

void CHistoryOptDlg::Load() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return;
    }
    m_hours = settings->GetContactHistoryDurationHrs();
    ShowHours();
    // The box is the inverse of the stored flag: ticked means that exclusive access is off.
    Check(kSharedAccess, !settings->GetContactHistoryExclusiveDbAccess());
}

// Callers set m_hours first. Writing the box can raise EN_CHANGE, and OnHoursChange then finds the
// same number and does not mark the page modified.
void CHistoryOptDlg::ShowHours() {
    SendDlgItemMessage(kHoursUpDown, UDM_SETPOS32, 0, static_cast<LPARAM>(m_hours));
    SetDlgItemText(kHours, std::to_wstring(m_hours));
}

bool CHistoryOptDlg::Apply() {
    if (const auto settings = Client()->GetSettings()) {
        settings->SetContactHistoryDurationHrs(m_hours);
        settings->SetContactHistoryExclusiveDbAccess(!IsChecked(kSharedAccess));
    }
    return true;
}

void CHistoryOptDlg::Localise() {
    ApplyTexts(LNG::tables::historyOptionsPage, "history_options");
}

// The box always shows a number of hours the store takes; what it held otherwise is replaced.
LRESULT CHistoryOptDlg::OnHoursChange(WORD, WORD, HWND, bool&) {
    const std::wstring text = GetDlgItemText(kHours);
    const std::uint32_t hours = HoursFromText(text);
    // Text that is not the plain decimal form of its number is rewritten, so "07" becomes "7" if
    // it is read as 7. Where the rewrite raises EN_CHANGE at once, the nested call updates m_hours
    // and notifies, and the comparison below then finds nothing left to do.
    if (std::to_wstring(hours) != text) {
        SetDlgItemText(kHours, std::to_wstring(hours));
    }
    if (hours != m_hours) {
        m_hours = hours;
        NotifyModified();
    }
    return 0;
}

LRESULT CHistoryOptDlg::OnDeltaPos(int, NMHDR* header, bool&) {
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    // The step starts from what the box shows, not from the up-down control's own position; iDelta
    // is negative for a step down.
    const std::uint32_t hours = SteppedHours(HoursFromText(GetDlgItemText(kHours)), step->iDelta);
    if (hours != m_hours) {
        m_hours = hours;
        ShowHours();
        NotifyModified();
    }
    return 0;
}

LRESULT CHistoryOptDlg::OnSharedAccess(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

LRESULT CHistoryOptDlg::OnLinkActivated(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kShowLink)) {
        handled = false;
        return 0;
    }
    // Kept in m_cursor so that a WM_SETCURSOR arriving during the work does not bring the arrow
    // back.
    m_cursor = LoadCursor(IDC_WAIT);
    SetCursor(m_cursor);
    ShowStatistics();
    // Cleared first, so that OnSetCursor leaves later cursor messages to the default handling.
    m_cursor = nullptr;
    SetCursor(LoadCursor(IDC_ARROW));
    return 0;
}

// The history is held only for the call: a sign-out in between frees it.
void CHistoryOptDlg::ShowStatistics() {
    const auto history = Client()->GetHistoryManager();
    CHistoryItemStorage* storage = history ? history->GetStorage() : nullptr;
    // When the store is busy the link stays visible and can be clicked again.
    if (!storage || !FillStatistics(*storage)) {
        return;
    }
    for (const int id : kStatisticsControls) {
        ::plat::ShowWindow(GetDlgItem(id), SW_SHOW);
    }
    ::plat::ShowWindow(GetDlgItem(kShowLink), SW_HIDE);
}

// False while the store is busy with its maintenance and cannot say; the integrity is checked once it can.
bool CHistoryOptDlg::FillStatistics(CHistoryItemStorage& storage) {
    HistoryStatistics statistics;
    CucooClock* clock = Client()->GetClock();
    // A refusal comes before any label is written, so the earlier texts stay.
    if (!clock || !storage.GetStatistics(statistics)) {
        return false;
    }
    const NAdvOpt::StatisticsTexts texts = NAdvOpt::DescribeStatistics(statistics, *clock);
    SetDlgItemText(kRecords, texts.records);
    SetDlgItemText(kStoredVoice, texts.storedVoice);
    SetDlgItemText(kDefragmented, texts.defragmented);
    SetDlgItemText(kStatus, storage.CheckIntegrity());
    return true;
}

LRESULT CHistoryOptDlg::OnRun(WORD, WORD, HWND, bool&) {
    const auto history = Client()->GetHistoryManager();
    if (CHistoryItemStorage* storage = history ? history->GetStorage() : nullptr) {
        storage->StartVacuum();
        // Setting a timer with an id already in use restarts it, so repeated clicks do not add
        // timers.
        SetTimer(kPollTimer, kPollMs);
    }
    return 0;
}

// Polls until the maintenance ends; without a history there is nothing left to wait for.
LRESULT CHistoryOptDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kPollTimer) {
        handled = false;
        return 0;
    }
    const auto history = Client()->GetHistoryManager();
    CHistoryItemStorage* storage = history ? history->GetStorage() : nullptr;
    // Asked every 500 ms: a store still in maintenance refuses and the timer goes on; the first
    // answer refreshes the labels and ends the polling.
    if (!storage || FillStatistics(*storage)) {
        KillTimer(kPollTimer);
    }
    return 0;
}

// Returning 1 as handled keeps the window's default cursor from replacing the wait cursor; with no
// m_cursor the message passes on.
LRESULT CHistoryOptDlg::OnSetCursor(UINT, WPARAM, LPARAM, bool& handled) {
    if (!m_cursor) {
        handled = false;
        return 0;
    }
    SetCursor(m_cursor);
    return 1;
}
