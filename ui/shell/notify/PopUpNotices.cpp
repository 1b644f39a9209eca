/*
 * Composes the text of each notice, picks its item and picture frame and passes them to the shared
 * pop-up. Requests that carry a kind must pass the settings' bit mask, while the results of a call
 * alert or an abuse report skip the mask and, on success, depend on the outgoing-notice setting
 * instead. Both routes end in the private Show. The settings are fetched anew for each check, and
 * when there are none the masked notices and the successes stay silent while failures still
 * appear.
 */
#include "ui/shell/notify/PopUpNotices.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CLocationHistoryItem.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/shell/notify/CNotificationBase.h"

namespace shell {

namespace {

// Continues behind the inserted value, so a contact name that itself contains the mark is not
// expanded again. The mark must not be empty: it would match at every position and the loop would
// not end.
void ReplaceAll(std::wstring& text, const std::wstring& mark, const std::wstring& value) {
    for (std::size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

// Who sent a location, as its notice names them: a channel's author with the channel, else the contact.
std::wstring LocationSender(const BUDDY_::CItem* item, const CLocationHistoryItem& location) {
    if (location.IsChannel()) {
        std::wstring author = location.GetAuthorDisplayName();
        if (author.empty()) {
            author = location.GetAuthorName();
        }
        // Author Ann in channel Team gives "Ann(Team) ". When the item is null, the contact name
        // stored in the location takes its place, here and for a plain contact.
        return author + L"(" + (item ? item->GetDisplayName() : location.GetContactDisplayName()) + L") ";
    }
    return (item ? item->GetDisplayName() : location.GetContactDisplayName()) + L" ";
}

}  // namespace

int ItemPictureFrame(const std::shared_ptr<BUDDY_::CItem>& item) {
    return item ? item->GetStatus() : 0;
}

PopUpNotices::PopUpNotices(CClient& client, CNotificationBase& popUp) : m_client(client), m_popUp(popUp) {}

bool PopUpNotices::IsShown(CClient& client, int kind) {
    const auto settings = client.GetSettings();
    // One shared bit is enough: kind 3 passes a mask of 2, kind 1 does not, and kind 0 passes no
    // mask.
    return settings && (kind & settings->GetConstant6()) != 0;
}

bool PopUpNotices::NotifiesOutgoing() const {
    const auto settings = m_client.GetSettings();
    return settings && settings->GetNotifyOutgoing();
}

std::shared_ptr<BUDDY_::CItem> PopUpNotices::OwnItem() const {
    const auto contacts = m_client.GetBuddyList();
    return contacts ? contacts->FindItem(L"", true) : nullptr;
}

void PopUpNotices::Show(const std::wstring& text, const std::shared_ptr<BUDDY_::CItem>& item, int frame) {
    m_popUp.Show(text, item, L"", frame);
    // The hide is asked for after the show because CFadeNotify's layout of a new notice cancels a
    // pending hide timer.
    m_popUp.Hide(true);
}

void PopUpNotices::ShowContactNotification(int kind, const std::wstring& text) {
    // An empty text drops the notice here; ShowItemNotification makes no such check and shows
    // whatever text it is given.
    if (!text.empty() && IsShown(m_client, kind)) {
        Show(text, OwnItem(), kind == 1 ? kOwnActionFrame : kOwnResultFrame);
    }
}

bool PopUpNotices::ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                        int frame) {
    if (!IsShown(m_client, kind)) {
        return false;
    }
    Show(text, item, frame < 0 ? ItemPictureFrame(item) : frame);
    return true;
}

void PopUpNotices::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) {
    if (success && !NotifiesOutgoing()) {
        return;
    }
    const conversation::SectionTexts texts(&m_client, "send_call_alert");
    std::wstring text =
        success ? texts.Text("sent", L"Call alert sent to $s") : texts.Text("failed", L"Failed to alert $s");
    // For a null contact the mark is removed rather than left in the text, and ItemPictureFrame
    // falls back to frame 0.
    ReplaceAll(text, L"$s", contact ? contact->GetDisplayName() : std::wstring());
    Show(text, contact, ItemPictureFrame(contact));
}

void PopUpNotices::OnChannelAbuseReported(bool success, const std::wstring& error) {
    if (success && !NotifiesOutgoing()) {
        return;
    }
    const conversation::SectionTexts texts(&m_client, "report_channel_abuse");
    std::wstring text = success ? texts.Text("sent", L"Abusive channel reported")
                                : texts.Text("failed", L"Failed to send the abusive channel report");
    // The reported error replaces the general failure text; on success it is ignored.
    if (!success && !error.empty()) {
        text = error;
    }
    Show(text, OwnItem(), kAbuseReportFrame);
}

void PopUpNotices::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                                      const std::shared_ptr<CLocationHistoryItem>& location) {
    if (!location) {
        return;
    }
    std::wstring text = conversation::SectionTexts(&m_client, "sl_up").Text("inc_geo");
    // The item may be null: the sender's name then comes from the location. LocationSender's
    // result ends in a space, which sets the name off from whatever follows the mark.
    ReplaceAll(text, L"%contact%", LocationSender(item.get(), *location));
    ReplaceAll(text, L"%coord%", location->GetCoordinateText());
    // The frame of -1 selects the item's status picture. The result is dropped, as nothing here
    // depends on whether the mask let the notice through.
    ShowItemNotification(1, item, text, -1);
}

}  // namespace shell
