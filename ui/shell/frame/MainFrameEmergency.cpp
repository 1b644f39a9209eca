/*
 * Moves emergencies from the reporting thread to the UI thread and acts on them there. A Send
 * method stores the record and sends the window a message; the matching handler takes the record
 * out, releases the sender and only then does the slow work. OnEmergency updates solo mode first,
 * then either clears the status bar's pane or fills it and halts whatever would be in the way.
 */
#include "app/controller/CEmergencyData.h"
#include "contacts/CSoloManager.h"
#include "history/CTextHistoryItemBase.h"
#include "messaging/CMessageManager.h"
#include "platform/gdi/PngResource.h"
#include "platform/ui/MessageQueue.h"
#include "ui/conversation/emergency/CEmergencyDlg.h"
#include "ui/conversation/emergency/CEmergencyListDlg.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// Emergencies on the UI thread: the solo mode they hold, the status bar's emergency pane, the alert window and the
// list of them. The controller tells of them on the network's and the runners' threads, which the messages let go
// at once.

namespace {

constexpr plat::WORD kEmergencyStrip = 334;
constexpr const wchar_t* kEmergencyTooltip = L"Emergency!";

// The text the call alert of the emergency carries, when it says more than one character.
std::wstring EmergencyText(const CEmergencyData& record) {
    const auto alert = std::dynamic_pointer_cast<CTextHistoryItemBase>(record.GetCallAlert());
    std::wstring text = alert ? alert->GetText() : std::wstring();
    // A text of one character counts as none: "!" gives an empty text, "Go" is kept.
    return text.size() > 1 ? text : std::wstring();
}

}  // namespace

void CMainFrame::SendEmergency(const std::shared_ptr<CEmergencyData>& record, bool start, bool show) {
    const plat::HWND window = GetWindow();
    if (window == nullptr || !record) {
        return;
    }
    // The record must be stored before the message is sent, because the handler takes it out while
    // SendMessage is still waiting. The message itself carries only the two flags.
    m_emergencies.Put(record);
    plat::SendMessage(window, kEmergency, start ? 1 : 0, show ? 1 : 0);
}

void CMainFrame::SendEmergencyDialog(const std::shared_ptr<CEmergencyData>& record) {
    const plat::HWND window = GetWindow();
    if (window == nullptr || !record) {
        return;
    }
    m_emergencyDialogs.Put(record);
    plat::SendMessage(window, kEmergencyDialog, 0, 0);
}

void CMainFrame::OnEmergency(bool start, bool show) {
    const auto record = m_emergencies.Take();
    // Lets a sender on another thread go on before the work below. The record is taken out first,
    // since a released sender may store the next one at once.
    plat::ReplyMessage(0);
    if (!record) {
        return;
    }
    const std::shared_ptr<CSoloManager> solo = *GetSoloManagerRef();
    if (solo && start) {
        solo->AddEmergencyParticipant(record->GetChannel(), record->GetEmergencyId());
    } else if (solo) {
        solo->RemoveEmergencyParticipant(record->GetChannel(), record->GetEmergencyId());
    }
    // A quiet end arrives here, because OnEmergencyEnded passes the opposite of quiet as show. The
    // pane's text is cleared and solo mode's emergency stopped, with the history and outgoing
    // messages left alone.
    if (!show) {
        m_statusBar.SetEmergencyText(false, L"", L"");
        if (solo) {
            solo->StopEmergency();
        }
        return;
    }
    // The strip is loaded when first needed and kept for later emergencies.
    if (!m_emergencyStrip) {
        m_emergencyStrip = std::make_shared<CAnimation>();
        m_emergencyStrip->SetBitmap(plat::LoadPngResource(kEmergencyStrip, plat::CLR_NONE, false));
    }
    m_statusBar.SetEmergencyPane(m_emergencyStrip, 0,
                                 {m_emergencyStrip->GetFrameWidth(), m_emergencyStrip->GetFrameHeight()},
                                 kEmergencyTooltip);
    CloseHistoryView();
    if (const auto manager = GetMessageManager()) {
        manager->StopAllMessagesOut();
    }
    m_statusBar.SetEmergencyText(true, EmergencyText(*record), kEmergencyTooltip);
}

void CMainFrame::OnShowEmergencyDialog() {
    const auto record = m_emergencyDialogs.Take();
    // Without this reply a sender on another thread would stay blocked until the user closed the
    // modal dialog.
    plat::ReplyMessage(0);
    if (record) {
        CEmergencyDlg(this, GetWindow(), record).DoModal(GetWindow());
    }
}

// Called directly rather than through a message, so the list runs modally on the caller's thread
// and its HasLeft answer can be returned.
bool CMainFrame::RunEmergencyList() {
    CEmergencyListDlg dialog(this, GetWindow());
    dialog.DoModal(GetWindow());
    return dialog.HasLeft();
}

void MainFrameViews::OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) {
    m_frame.SendEmergency(emergency, true, true);
}

void MainFrameViews::OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) {
    m_frame.SendEmergency(emergency, false, !quiet);
}

int MainFrameViews::OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) {
    m_frame.SendEmergencyDialog(emergency);
    return 0;
}

bool MainFrameViews::ShowEmergencyList() {
    return m_frame.RunEmergencyList();
}
