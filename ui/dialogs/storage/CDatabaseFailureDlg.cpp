/*
 * Puts a storage question to the user and ends on a button press, a successful background check or
 * a withdrawal. Each of these sets m_result and then goes through End, which stops the timer
 * before closing. For a locked database a one-second timer drives m_schedule, which decides on
 * which ticks a check starts. The check's answer and the withdrawal reach the dialog as window
 * messages, so its members are changed on the UI thread and need no lock.
 */
#include "ui/dialogs/storage/CDatabaseFailureDlg.h"

#include <iterator>
#include <utility>

#include "platform/ui/MessageQueue.h"
#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/dialogs/storage/ProbeWorker.h"
#include "ui/dialogs/storage/StorageFailureText.h"
#include "ui/kit/dialogs/MessageFit.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;
namespace failure = dialogs::storage_failure;

namespace {

constexpr int kDatabaseIcon = 13;
constexpr UINT_PTR kRetryTimer = 100;
constexpr UINT kRetryPeriodMs = 1000;
constexpr int kHeightBound = 1000;
constexpr UINT kCheckAnswer = WM_USER + 0x68;
constexpr UINT kWithdrawn = WM_USER + 0x69;

}  // namespace

CDatabaseFailureDlg::CDatabaseFailureDlg(CClient* client, HWND iconSource,
                                         std::shared_ptr<history::StorageQuestion> question)
    : CSmallIconDlg<409>(kDatabaseIcon, client, iconSource), m_question(std::move(question)) {}

bool CDatabaseFailureDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                               DWORD mapId) {
    using Map = MessageMap<CDatabaseFailureDlg>;
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(failure::kReset, &CDatabaseFailureDlg::OnButton),
        Map::OnCommand(failure::kIgnoreOrRetry, &CDatabaseFailureDlg::OnButton),
        Map::OnCommand(failure::kCancel, &CDatabaseFailureDlg::OnButton),
        Map::OnCommand(IDOK, &CDatabaseFailureDlg::OnSwallowed),
        Map::OnCommand(IDCANCEL, &CDatabaseFailureDlg::OnSwallowed),
        Map::OnMessage(WM_TIMER, &CDatabaseFailureDlg::OnTimer),
        Map::OnMessage(kCheckAnswer, &CDatabaseFailureDlg::OnCheckAnswer),
        Map::OnMessage(kWithdrawn, &CDatabaseFailureDlg::OnWithdrawn),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CDatabaseFailureDlg::OnInitDialog() {
    LoadBrandingIcons(GetDlgItem(kTitle));
    MakeLinkStatic(GetDlgItem(kBody));
    ApplyTexts();
    const int buttons[] = {failure::kReset, failure::kIgnoreOrRetry, failure::kCancel};
    // m_buttons has exactly three places, so a button added to this list needs another place
    // there.
    for (std::size_t index = 0; index < std::size(buttons); ++index) {
        m_buttons[index].SubclassWindow(GetDlgItem(buttons[index]));
    }
    const int corner[] = {failure::kIgnoreOrRetry, failure::kCancel};
    const int left[] = {failure::kReset};
    kit::LayOutMessageDialog(m_hWnd, Positioner(), {kTitle, kBody, corner, left, kHeightBound, false});
    if (IsLocked()) {
        // Besides naming the timer, a nonzero m_timer marks that an automatic retry may still end
        // the dialog; OnCheckAnswer relies on that.
        m_timer = SetTimer(kRetryTimer, kRetryPeriodMs);
    }
    // The hook holds just the window handle and posts, so it can run on another thread without
    // touching the dialog object.
    m_question->SetWithdrawalHook([dialog = m_hWnd] { plat::PostMessage(dialog, kWithdrawn, 0, 0); });
    return GetDlgItem(failure::kReset);
}

void CDatabaseFailureDlg::OnDestroyDialog() {
    // The question is shared and may outlive the dialog, so the hook is taken back before its
    // window handle goes stale.
    m_question->SetWithdrawalHook({});
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

bool CDatabaseFailureDlg::IsLocked() const {
    return m_question->Kind() == failure::kLockedKind;
}

// The English texts hold the locked title line under a longer key than the one asked for first.
void CDatabaseFailureDlg::ApplyTexts() {
    const dialogs::SectionTexts texts(Client(), "storage_failure");
    const dialogs::SectionTexts buttons(Client(), "buttons");
    const std::wstring title = texts("title");
    SetWindowText(title.empty() ? Caption() : title);
    std::wstring caption = texts(IsLocked() ? "locked_capt" : "caption");
    if (caption.empty() && IsLocked()) {
        caption = texts("locked_caption");
    }
    SetDlgItemText(kTitle, caption);
    GetDlgItem(kTitle).SetFont(BoldFont());
    SetDlgItemText(kBody, failure::Body(m_question->Text(), texts(IsLocked() ? "locked_desc" : "description")));
    const std::pair<int, const char*> labels[] = {
        {failure::kReset, "reset"},
        {failure::kIgnoreOrRetry, IsLocked() ? "retry" : "ignore"},
        {failure::kCancel, "cancel"},
    };
    // A label without a translation leaves the button with the text it already has.
    for (const auto& [id, key] : labels) {
        if (const std::wstring text = buttons(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
}

void CDatabaseFailureDlg::StartCheck() {
    // A due tick that finds a check still running is dropped, not queued. m_checking takes
    // RunProbe's result, so a check that did not start leaves the way open for the next due tick.
    // Without a probe nothing is started.
    if (!m_checking && m_question->GetProbe()) {
        m_checking = dialogs::RunProbe(m_question->GetProbe(), m_hWnd, kCheckAnswer);
    }
}

void CDatabaseFailureDlg::End(int button) {
    // Clearing m_timer also shuts out a check answer that is still on its way, so it cannot
    // replace the result already chosen.
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    EndDialog(button);
}

LRESULT CDatabaseFailureDlg::OnButton(WORD, WORD id, HWND, bool&) {
    // The locked state is passed along because the same middle button means Retry for a locked
    // database and Ignore otherwise.
    m_result = failure::ResultCode(id, IsLocked());
    End(id);
    return 0;
}

// The dialog manager turns Enter into IDOK, and Escape and the close box into IDCANCEL. The real
// answers have ids of their own, so these two commands can be taken here without any effect.
LRESULT CDatabaseFailureDlg::OnSwallowed(WORD, WORD, HWND, bool&) {
    return 0;
}

LRESULT CDatabaseFailureDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kRetryTimer) {
        handled = false;
        return 0;
    }
    if (m_schedule.Tick()) {
        StartCheck();
    }
    return 0;
}

LRESULT CDatabaseFailureDlg::OnCheckAnswer(UINT, WPARAM wParam, LPARAM, bool&) {
    // Cleared whatever the answer, so that after a failed check the next due tick can start
    // another.
    m_checking = false;
    // If the user presses Cancel while a check is running, End has set m_timer to 0, and a success
    // arriving afterwards changes neither the result nor the ending.
    if (wParam && m_timer) {
        m_result = failure::ResultCode(failure::kIgnoreOrRetry, true);
        End(failure::kIgnoreOrRetry);
    }
    return 0;
}

LRESULT CDatabaseFailureDlg::OnWithdrawn(UINT, WPARAM, LPARAM, bool&) {
    // Code 0 tells the caller that no answer was given.
    m_result = 0;
    End(kWithdrawnEnd);
    return 0;
}
