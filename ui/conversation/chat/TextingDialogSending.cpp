/*
 * Sends texts, alerts and pictures to the current conversation's contact, and takes in the
 * requests that the rest of the window handles later. Each conversation record keeps its own
 * draft: OnCommand copies the input box into it, and SetDraft writes both. The contact is looked
 * up in the contact list on every use instead of being kept, so one that has left the list gets
 * nothing. The Request methods store what was asked for and post a message, so the work is done
 * after they return.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include <vector>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/webview/FileDialog.h"

using namespace plat;

namespace {

constexpr DWORD kMaxImagePath = 4096;
// Pairs of a label and its patterns, each ended by a null. The last written null and the literal's
// own one make the double null that closes the list.
constexpr wchar_t kImageFilters[] = L"Image files\0*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff\0All files\0*.*\0";

}  // namespace

conversation::TextingPermissions CTextingDialog::GetPermissions() {
    return conversation::PermissionsFor(CurrentContact(), m_settings->GetAllowTextMessage(),
                                        m_settings->GetImagesRestricted());
}

// Sets the controls from the permissions at this moment, so it has to run again when the contact
// or a setting changes.
void CTextingDialog::UpdateButtons() {
    const conversation::TextingPermissions allowed = GetPermissions();
    plat::EnableWindow(m_inputBox, allowed.InputBox());
    plat::EnableWindow(GetDlgItem(kImage), allowed.image);
    plat::EnableWindow(GetDlgItem(kAlert), allowed.alert);
    plat::EnableWindow(GetDlgItem(kSend), allowed.text);
}

// The current conversation's contact as the contact list holds it now; null when it is gone from the list.
std::shared_ptr<BUDDY_::CItem> CTextingDialog::CurrentContact() {
    const auto list = m_buddyList();
    return list && !m_conversations.IsEmpty() ? list->FindByKey(m_conversations.CurrentKey()) : nullptr;
}

// An empty draft is not sent: it would be stored and delivered as an empty message.
LRESULT CTextingDialog::OnSend(WORD, WORD, HWND, bool&) {
    const auto contact = CurrentContact();
    const auto& record = m_conversations.Current();
    if (!contact || !record || record->draft.empty()) {
        return 0;
    }
    m_client->SendTextMessage(contact, record->draft, std::string());
    // Comes after the send, because it empties the same draft that was passed on.
    ClearDraft();
    return 0;
}

// An alert goes also without a text: its receiver shows its own default one.
LRESULT CTextingDialog::OnAlert(WORD, WORD, HWND, bool&) {
    const auto contact = CurrentContact();
    const auto& record = m_conversations.Current();
    if (!contact || !record) {
        return 0;
    }
    m_client->SendCallAlert(contact, record->draft, std::string(), false);
    ClearDraft();
    return 0;
}

LRESULT CTextingDialog::OnImage(WORD, WORD, HWND, bool&) {
    // Spares the user the file dialog when there is nobody to send to.
    if (!CurrentContact()) {
        return 0;
    }
    std::vector<wchar_t> path(kMaxImagePath, L'\0');
    OPENFILENAME dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = kImageFilters;
    // The filter index counts from 1, so the image filter is preselected.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kMaxImagePath;
    dialog.lpstrTitle = L"Select image to share";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = L"jpg";
    if (GetOpenFileName(&dialog)) {
        ShareImage(path.data());
    }
    return 0;
}

void CTextingDialog::ShareImage(const std::wstring& path) {
    // Looked up anew, since the list or the current conversation may have changed while the file
    // dialog was open.
    if (const auto contact = CurrentContact()) {
        m_client->SendImage({contact}, path);
    }
}

bool CTextingDialog::SetDraft(const std::wstring& text) {
    const auto& record = m_conversations.Current();
    if (!record) {
        return false;
    }
    // Draft and box are set together, so they agree whether or not the box reports the change.
    // False means that there is no conversation to hold a draft.
    record->draft = text;
    plat::SetWindowText(m_inputBox, text);
    return true;
}

void CTextingDialog::ClearDraft() {
    SetDraft(std::wstring());
}

// The draft follows the input box.
LRESULT CTextingDialog::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != m_inputBox || HIWORD(wParam) != EN_CHANGE) {
        handled = false;
        return 0;
    }
    // Text typed while there is no conversation is not kept, as there is no record to take it.
    if (!m_conversations.IsEmpty()) {
        m_conversations.Current()->draft = plat::GetWindowText(m_inputBox);
    }
    return 0;
}

void CTextingDialog::RequestPlayback(const std::string& historyId) {
    // The message carries no id, so two requests made before it is handled both lead to the later
    // one.
    m_pendingPlayback = historyId;
    PostMessage(UM_CHAT_PLAYBACK_REQUEST, 0);
}

void CTextingDialog::RequestInteractive(const std::string& historyId, bool inBrowser) {
    // Compared before the id is replaced: requests for A, A, A, B, A count 0, 1, 2, 0, 0.
    m_interactiveCount = historyId == m_interactiveId ? m_interactiveCount + 1 : 0;
    m_interactiveId = historyId;
    PostMessage(UM_CHAT_ACTIVATE, inBrowser ? 1 : 0, m_interactiveCount);
}

void CTextingDialog::RequestStopPlayback() {
    // Uses the same message as RequestPlayback, so a stop keeps its place behind requests posted
    // earlier.
    PostMessage(UM_CHAT_PLAYBACK_REQUEST, 255);
}

void CTextingDialog::LoadOlderPage() {
    PostMessage(UM_CHAT_LOAD_OLDER);
}

void CTextingDialog::OpenEmbeddedLink(const std::wstring& url) {
    m_openUrl(url);
}

void CTextingDialog::OnHeartBeat() {
    m_client->ChatHeartbeat();
}
