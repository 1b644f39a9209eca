/*
 * Matches each pushed command against the pending actions and applies it to the contact list only
 * when none claims it. Commands are told apart by their text; list edits carry a map of values,
 * which the contact and channel editors empty as they go. What is left in the map afterwards is
 * what could not be applied. Commands that are not dropped move the list's timestamp forward,
 * echoes included.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CPendingAction.h"
#include "contacts/CPendingActionManager.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/ClientLog.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"

// The pushed edits of the contact list: the echoes of the user's own and the edits made elsewhere.

namespace {

// Takes the value of `key` out of `values`; false when there is none.
bool TakeValue(std::map<std::string, std::string>& values, const std::string& key, std::string& value) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return false;
    }
    // The value is moved out before the erase, which destroys the entry. When the key is absent,
    // `value` keeps its former content.
    value = std::move(found->second);
    values.erase(found);
    return true;
}

}  // namespace

void CPendingActionManager::ApplyServerCommand(const BUDDY_::BuddyListCommand& command) {
    bool echo = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const auto found =
            std::ranges::find_if(m_actions, [&command](const auto& action) { return action->IsEcho(command); });
        if (found != m_actions.end()) {
            // One command ends one action, so two pending actions with the same echo need two
            // commands.
            m_actions.erase(found);
            echo = true;
        }
    }
    // An echo skips Apply because the change is already in the list. Apply runs after the lock is
    // released, since it calls the controller.
    if (!echo && !Apply(command)) {
        return;
    }
    if (const auto list = m_client->GetBuddyList()) {
        list->SetListTimestamp(command.clts);
    }
}

bool CPendingActionManager::Apply(const BUDDY_::BuddyListCommand& command) {
    if (command.command == "edit_buddy_list") {
        ApplyListEdit(command);
        return true;
    }
    if (command.command == "add_contact") {
        if (command.name.empty()) {
            LogToClient(m_client, kLogError, L"unknown add request");
            return DropCommand(command);
        }
        m_client->CheckUnknownContact(WideToUtf8(command.name), false, false);
        return true;
    }
    if (command.command == "remove_contact") {
        m_client->RemoveContact(command.name, command.channel);
        return true;
    }
    // The two block commands change nothing here but count as handled, so the timestamp still
    // advances. Any other name is logged and dropped.
    return command.command == "block_contact" || command.command == "unblock_contact" || DropCommand(command);
}

void CPendingActionManager::ApplyListEdit(const BUDDY_::BuddyListCommand& command) {
    const auto list = m_client->GetBuddyList();
    if (!list) {
        return;
    }
    // The editors erase what they use, so they work on a copy of the constant command.
    Values values = command.values;
    command.channel ? EditChannel(*list, command.name, values) : EditContact(*list, command.name, values);
    if (!values.empty()) {
        // The map is ordered by key, so with "b" and "a" left over only "a" is logged.
        const auto& [key, value] = *values.begin();
        LogToClient(m_client, kLogError, L"Failed to apply buddylist update %s %s %s", command.name, Utf8ToWide(key),
                    Utf8ToWide(value));
    }
}

void CPendingActionManager::EditContact(BUDDY_::CBuddyList& list, const std::wstring& name, Values& values) {
    const auto contact = list.FindBuddy(name);
    std::string value;
    // TakeValue must come first in the condition: it removes the entry even for an unknown
    // contact, which would otherwise be logged as a failed update.
    if (TakeValue(values, "full_name", value) && contact) {
        contact->SetGivenFullName(TrimSpaces(Utf8ToWide(value)));
    }
    if (!TakeValue(values, "awaiting_auth", value)) {
        return;
    }
    if (contact) {
        // Only the exact text "0" means false; "1" and even an empty text mean true.
        contact->SetAwaitingAuth(value != "0");
        contact->SetStatusInfo(CStatusRecord{});
        m_client->OnContactUpdated(contact);
    } else if (!list.IsIgnored(name, false)) {
        m_client->AddNotification(name);
    }
}

void CPendingActionManager::EditChannel(BUDDY_::CBuddyList& list, const std::wstring& name, Values& values) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(list.FindMultiUserItem(name));
    // Returning with the values untouched makes ApplyListEdit log the first of them, so an edit
    // for an unknown channel leaves a trace.
    if (!channel) {
        return;
    }
    std::string value;
    if (TakeValue(values, "connected", value)) {
        channel->SetConnected(value != "0");
    }
    if (TakeValue(values, "passwordonlyhash", value)) {
        channel->SetPasswordHash(value);
    }
    if (TakeValue(values, "images", value)) {
        // The sense is reversed: "0" disables images and any other text enables them.
        channel->SetImagesDisabled(value == "0");
    }
}

bool CPendingActionManager::DropCommand(const BUDDY_::BuddyListCommand& command) {
    LogToClient(m_client, kLogError, L"Failed to apply command %s", Utf8ToWide(command.command));
    // The false passes through Apply to ApplyServerCommand, which then leaves the timestamp as it
    // was.
    return false;
}
