/*
 * Works out a row's name, status line, status record and bold flag. Each step may overwrite what
 * an earlier one set: first the status by kind of item, then the debug prefix, last the call
 * alert. The order is therefore the priority, and a new source of status text has to be placed
 * accordingly.
 */
#include "app/controller/CCallAlertQueue.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CMetaContact.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "ui/contacts/rows/CContactDrawing.h"

// The name and status line of a row: the channel's status, a meta contact's online count, a group's members
// online, else the contact's status message or status name; a pending call alert's text takes the status line.
namespace {

// "c:" and the features, then the language: only while debugging statuses.
std::wstring DebugPrefix(const BUDDY_::CBuddy& buddy) {
    // With features 1 and 4 and the language "en" the prefix reads "c:OA,l:en ", ending in a space
    // so that the status can follow directly.
    std::wstring prefix = L"c:";
    for (const auto& [bit, letter] : {std::pair{1u, L'O'}, std::pair{2u, L'S'}, std::pair{4u, L'A'}}) {
        if (buddy.SupportsFeature(bit)) {
            prefix += letter;
        }
    }
    return prefix + L",l:" + Utf8ToWide(buddy.GetLanguage()) + L" ";
}

}  // namespace

void CContactDrawing::BuildTexts(const Item& item, const Item& /*shownChannel*/, bool withMarkers, std::wstring& name,
                                 std::wstring& status, CStatusRecord& record, bool& bold) const {
    // All outputs are reset first, so the caller's old values do not survive, not even for a null
    // item.
    name.clear();
    status.clear();
    record = {};
    bold = false;
    if (!item) {
        return;
    }
    name = item->GetDisplayName() + L" ";
    if (withMarkers && IsSolo(item)) {
        name += m_soloMarker + L" ";
    }
    if (withMarkers && item->GetNewMessageCount() > 0) {
        name += m_newMessagesMarker + L" ";
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (item->IsContactItem()) {
        // Groups are kept out of this branch even when they count as contact items.
        if (item->IsMultiUser() && !item->IsGroup()) {
            bold = true;
            if (std::dynamic_pointer_cast<BUDDY_::CChannel>(item)) {
                status = m_client.GetChannelStatusText(item);
            } else if (std::dynamic_pointer_cast<BUDDY_::CMetaContact>(item)) {
                status = L"Online: " + std::to_wstring(item->GetOnlineCount());
                bold = false;
            }
        }
        // Reached by plain contacts and by channels whose status text came back empty. Only here
        // is the record filled; for other rows it keeps its default value.
        if (status.empty() && buddy) {
            record = buddy->GetStatusInfo();
            status = !record.text.empty() ? record.text : m_client.GetStatusName(record.code);
        }
    } else {
        const auto group = std::dynamic_pointer_cast<BUDDY_::CGroup>(item);
        if (group && group->GetOnlineCount() > 0) {
            // Two of five members online gives "2/5" in bold; with nobody online the name of
            // status 0 is shown instead.
            status = std::to_wstring(group->GetOnlineCount()) + L"/" + std::to_wstring(group->GetMemberCount());
            bold = true;
        } else {
            status = m_client.GetStatusName(0);
        }
        // A group that is not connected and has status 0 loses its count again, even if members
        // were counted online.
        if (group && !group->IsConnected() && group->GetStatusCode() == 0) {
            status = m_client.GetStatusName(0);
            bold = false;
        }
    }
    const auto settings = m_client.GetSettings();
    // Comes before the alert, so an alert text replaces the prefix as well.
    if (settings && settings->GetDebugStatus() && buddy && buddy->GetStatusCode() != 0) {
        status = DebugPrefix(*buddy) + status;
    }
    const auto alerts = m_client.GetCallAlertQueue();
    // An alert with an empty text leaves the status and the bold flag as they were.
    if (const auto alert = alerts ? alerts->FindByContact(item) : nullptr; alert && !alert->GetText().empty()) {
        status = alert->GetText();
        bold = true;
    }
}
