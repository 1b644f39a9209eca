/*
 * Runs the window of received call alerts: it routes the buttons, arrows and timer to handlers
 * that page through the queue or take the shown alert out of it. The answers go through
 * RemoveCurrent, which reports whether the alert was still queued and runs the removal callback.
 * The handlers hide the window rather than destroy it, so it can be shown again after ShowFirst
 * has loaded the newest alert. The current alert and index live in the display base class.
 */
#include "ui/conversation/alerts/CReceivedCallAlertDlg.h"

#include "app/controller/CCallAlertQueue.h"
#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "messaging/CMessageManager.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/alerts/AlertWindowControls.h"

using namespace plat;
using namespace conversation::alert_window;

namespace {

constexpr int kBellIcon = 13;
constexpr UINT kAgePeriodMs = 60000;

}  // namespace

CReceivedCallAlertDlg::CReceivedCallAlertDlg(CClient* client, HWND iconSource, CCallAlertQueue* queue,
                                             std::function<void()> onRemoved)
    : CSmallIconDlg<324>(0, client, iconSource), CDisplayAlertDialog(client, queue), m_onRemoved(std::move(onRemoved)) {
    // Set before the window exists, because SetTexts asks for the caption before ShowFirst runs.
    m_current = queue ? queue->GetFirst() : nullptr;
}

bool CReceivedCallAlertDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                                 DWORD mapId) {
    using Map = MessageMap<CReceivedCallAlertDlg>;
    // The table is static, so it is built once, on the first message, and shared by all windows of
    // this class; the object is passed in on each call.
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(kPrevious, &CReceivedCallAlertDlg::OnPrevious),
        Map::OnCommand(kNext, &CReceivedCallAlertDlg::OnNext),
        Map::OnCommand(IDOK, &CReceivedCallAlertDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CReceivedCallAlertDlg::OnPostpone),
        Map::OnCommand(kReject, &CReceivedCallAlertDlg::OnSkip),
        Map::OnCommand(kAccept, &CReceivedCallAlertDlg::OnTalk),
        Map::OnMessage(WM_TIMER, &CReceivedCallAlertDlg::OnTimer),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CReceivedCallAlertDlg::OnInitDialog() {
    const HWND caption = GetDlgItem(kCaption);
    LoadBrandingIcons(caption);
    CWindow(caption).SetFont(BoldFont());
    // SetTexts has to come before ShowFirst, whose update writes to the control handles found
    // here.
    SetTexts(m_hWnd, Positioner());
    ShowFirst();
    // Once a minute the timer renews the age, which would otherwise stand still while the window
    // is open.
    SetTimer(kAgeTimer, kAgePeriodMs);
    // The message box is not handed back while a voice message is playing or going out.
    return IsVoiceMessageInProgress() ? nullptr : static_cast<HWND>(GetDlgItem(kMessage));
}

void CReceivedCallAlertDlg::OnDestroyDialog() {
    KillTimer(kAgeTimer);
}

bool CReceivedCallAlertDlg::IsVoiceMessageInProgress() const {
    const auto messages = Client() ? Client()->GetMessageManager() : nullptr;
    return messages && (messages->HasPlaying() || messages->HasOutgoing());
}

void CReceivedCallAlertDlg::Update() {
    CDisplayAlertDialog::Update();
    SetIconIndex(kBellIcon);
    Invalidate();
}

std::wstring CReceivedCallAlertDlg::GetCaptionTemplate() {
    return m_current ? m_current->FormatCaption(m_texts.Text("caption", L"$s writes:")) : std::wstring();
}

void CReceivedCallAlertDlg::ShowFirst() {
    ResetToNewest();
    Update();
}

bool CReceivedCallAlertDlg::RemoveCurrent() {
    // The callback below runs only after a real removal. The next alert is not chosen here: OnOk
    // and OnSkip do that, while OnTalk and AnswerCurrent just hide the window.
    if (!m_current || !m_queue || !m_queue->Remove(m_current)) {
        return false;
    }
    if (m_onRemoved) {
        m_onRemoved();
    }
    return true;
}

void CReceivedCallAlertDlg::ConnectIfChannel(const std::shared_ptr<BUDDY_::CItem>& contact) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(contact);
    // The cast gives null for a contact that is no channel and for no contact at all, so callers
    // need not check. A channel already marked connected is not connected a second time.
    if (channel && !channel->IsConnected() && Client()) {
        channel->SetConnected(true);
        Client()->ConnectChannel(channel, true, "");
    }
}

std::shared_ptr<BUDDY_::CItem> CReceivedCallAlertDlg::AnswerCurrent() {
    // This copy keeps the alert alive and reachable whatever the removal and its callback do to
    // the queue and the current alert.
    const auto alert = m_current;
    if (!RemoveCurrent()) {
        return nullptr;
    }
    ShowWindow(SW_HIDE);
    ConnectIfChannel(alert->GetContact());
    return alert->GetContact();
}

LRESULT CReceivedCallAlertDlg::OnPrevious(WORD, WORD, HWND, bool&) {
    Previous();
    return 0;
}

LRESULT CReceivedCallAlertDlg::OnNext(WORD, WORD, HWND, bool&) {
    Next();
    return 0;
}

LRESULT CReceivedCallAlertDlg::OnOk(WORD, WORD, HWND, bool&) {
    // When the alert was gone already, the window stays open as it is. Otherwise it is hidden
    // first, so the change to the newest alert is not seen.
    if (RemoveCurrent()) {
        ShowWindow(SW_HIDE);
        ShowFirst();
    }
    return 0;
}

// Escape and the close box only put the alert off: it stays queued for the next showing.
LRESULT CReceivedCallAlertDlg::OnPostpone(WORD, WORD, HWND, bool&) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CReceivedCallAlertDlg::OnSkip(WORD, WORD, HWND, bool&) {
    // Only the current alert changes here; the controls are refreshed by ShowFirst before the next
    // showing. The window is hidden even when the alert was gone already.
    if (RemoveCurrent()) {
        ResetToNewest();
    }
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CReceivedCallAlertDlg::OnTalk(WORD, WORD, HWND, bool&) {
    const auto alert = m_current;
    if (!RemoveCurrent()) {
        return 0;
    }
    // An alert without a contact is still removed and the window hidden; there is just nobody to
    // activate.
    if (const auto& contact = alert->GetContact()) {
        if (Client()) {
            Client()->ActivateContact(contact);
        }
        ConnectIfChannel(contact);
    }
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CReceivedCallAlertDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // Clearing the flag passes other timers on to further handlers.
    if (wParam != kAgeTimer) {
        handled = false;
        return 0;
    }
    // Only the age line is rewritten. A full Update would set the message text again and lose the
    // reader's scroll position.
    ShowAge(m_current && m_current->GetSentTime().value != 0 &&
            m_current->GetSentTime().value != m_current->GetReceivedTime().value);
    return 0;
}
