/*
 * Fills a window's controls from the current alert of a queue and pages through that queue.
 * SetTexts must run first, because it finds the control handles that the other methods write to.
 * Next, Previous and ResetToNewest move the index and the current alert together; the first two
 * then call the virtual Update, while ResetToNewest leaves the refresh to its caller. The caption
 * comes from the derived class through GetCaptionTemplate.
 */
#include "ui/conversation/alerts/CDisplayAlertDialog.h"

#include "app/controller/CCallAlertQueue.h"
#include "client/CClient.h"
#include "foundation/CucooClock.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/conversation/alerts/AlertWindowControls.h"
#include "ui/kit/controls/CControlPositioner.h"

using namespace plat;
using namespace conversation::alert_window;

namespace {

// A text this short always fits the box without a scroll bar.
constexpr std::size_t kShortText = 16;
// Two minutes in 100-ns units: a smaller delay between sending and receiving is not worth showing.
constexpr std::uint64_t kNotableDelay = 1200000000ULL;

}  // namespace

CDisplayAlertDialog::CDisplayAlertDialog(CClient* client, CCallAlertQueue* queue)
    : m_client(client), m_queue(queue), m_texts(client, "show_call_alert") {}

void CDisplayAlertDialog::SetTexts(HWND parent, CControlPositioner& positioner) {
    m_caption = GetDlgItem(parent, kCaption);
    m_message = GetDlgItem(parent, kMessage);
    m_age = GetDlgItem(parent, kAge);
    m_next = GetDlgItem(parent, kNext);
    m_previous = GetDlgItem(parent, kPrevious);
    m_counter = GetDlgItem(parent, kCounter);

    SetWindowText(parent, m_texts.Text("title", L"You've got some pending alerts!"));
    SetWindowText(GetDlgItem(parent, kAccept), m_texts.Text("accept", L"Talk"));
    SetWindowText(GetDlgItem(parent, kReject), m_texts.Text("reject", L"Skip"));
    // This button is optional: a template without it is left alone.
    if (const HWND pass = GetDlgItem(parent, IDCANCEL)) {
        SetWindowText(pass, m_texts.Text("pass", L"Postpone"));
    }
    SetWindowText(m_caption, GetCaptionTemplate());
    SetWindowText(m_previous, L"\u00ab");
    SetWindowText(m_next, L"\u00bb");

    // The texts follow the width; the arrows, the counter and the buttons keep to the right.
    positioner.Attach(parent);
    for (const HWND control : {m_caption, m_message, m_age}) {
        positioner.SetHorizontalAnchor(control, CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    // The message box alone is anchored to both the near and the far side vertically, so it takes
    // up the height a resize adds.
    positioner.SetVerticalAnchor(m_message, CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    for (const HWND control : {m_previous, m_next, m_counter}) {
        positioner.SetHorizontalAnchor(control, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
    for (const int id : {kAccept, kReject}) {
        const HWND button = GetDlgItem(parent, id);
        positioner.SetHorizontalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
        positioner.SetVerticalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
}

void CDisplayAlertDialog::Update() {
    if (m_current) {
        ShowMessageText();
        // The delay is added to the sent time rather than the two times subtracted, so a sent time
        // later than the received one cannot wrap into a huge difference. A message received 90
        // seconds after sending shows no sent time, one received 121 seconds after does; a sent
        // time of zero shows none either.
        ShowAge(m_current->GetSentTime().value != 0 &&
                m_current->GetReceivedTime().value > m_current->GetSentTime().value + kNotableDelay);
        SetWindowText(m_caption, GetCaptionTemplate());
        m_current->MarkHistoryItemRead();
    } else {
        for (const HWND control : {m_message, m_age, m_caption}) {
            SetWindowText(control, L"");
        }
    }
    // The count is read anew on each update, since alerts may join or leave the queue between
    // calls. Without a queue it is 0, which hides the arrows and the counter.
    const int count = m_queue ? m_queue->GetCount() : 0;
    for (const HWND control : {m_previous, m_next, m_counter}) {
        ShowWindow(control, count > 1 ? SW_SHOW : SW_HIDE);
    }
    if (count > 1) {
        // The index starts at 0, so the first of three alerts reads "1 / 3".
        SetWindowText(m_counter, std::to_wstring(m_index + 1) + L" / " + std::to_wstring(count));
    }
}

// A longer text gets the scroll bar only when its end lies outside the box.
void CDisplayAlertDialog::ShowMessageText() {
    const std::wstring& own = m_current->GetText();
    const std::wstring text = own.empty() ? conversation::EmptyAlertText(m_client) : own;
    SetWindowText(m_message, text);
    bool scroll = false;
    if (text.size() > kShortText) {
        // The text must already be in the box, as the control is asked where it placed a character
        // near the end. The length test above keeps the subtraction from going below zero. An
        // answer of -1 means the control has no position for that character, and it counts as not
        // fitting.
        const LRESULT at = SendMessage(m_message, EM_POSFROMCHAR, text.size() - 3, 0);
        RECT client{};
        GetClientRect(m_message, &client);
        scroll = at == -1 || GET_Y_LPARAM(at) > client.bottom;
    }
    ShowScrollBar(m_message, SB_VERT, scroll);
}

void CDisplayAlertDialog::ShowAge(bool withSent) {
    if (!m_current) {
        return;
    }
    CucooClock* clock = m_client ? m_client->GetClock() : nullptr;
    // Without a clock the age line keeps the text it had.
    if (!clock) {
        return;
    }
    std::wstring age = clock->FormatElapsedSince(m_current->GetReceivedTime(), false);
    if (withSent) {
        age += L" (sent " + clock->FormatElapsedSince(m_current->GetSentTime(), false) + L")";
    }
    SetWindowText(m_age, age);
}

void CDisplayAlertDialog::ResetToNewest() {
    // Index and alert are set as a pair; the counter would show a wrong position if only one of
    // them changed.
    m_index = 0;
    m_current = m_queue ? m_queue->GetFirst() : nullptr;
}

void CDisplayAlertDialog::Next() {
    if (!m_queue) {
        return;
    }
    // With three alerts and index 2, the step gives 3, which is past the end, so paging starts
    // again at the first. The same test catches a queue that has become shorter or empty since the
    // last step.
    if (++m_index < m_queue->GetCount()) {
        m_current = m_queue->GetAt(m_index);
    } else {
        ResetToNewest();
    }
    Update();
}

void CDisplayAlertDialog::Previous() {
    if (!m_queue) {
        return;
    }
    // An empty queue is handled apart because the wrap below would otherwise step from 0 to index
    // -1.
    if (m_queue->GetCount() == 0) {
        ResetToNewest();
    } else {
        // From index 0 of three alerts, the index becomes 3 here and 2 in the decrement below, the
        // last alert.
        if (m_index == 0) {
            m_index = m_queue->GetCount();
        }
        m_current = m_queue->GetAt(--m_index);
    }
    Update();
}
