/*
 * Tests a message against a contact and an id; neither function changes a registry or takes a lock
 * itself.
 */
#include "messaging/MessageMatch.h"

#include <algorithm>

#include "foundation/vocabulary/CaseFold.h"
#include "messaging/CMessageBase.h"

namespace MESSAGING {

bool Matches(CMessageBase& message, const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& id) {
    if (!id.empty() && !IsEqualNoCaseA(id, message.GetMessageId())) {
        return false;
    }
    const auto recipients = message.GetRecipients();
    // Null recipients are skipped even when no contact is given.
    return std::any_of(recipients.begin(), recipients.end(),
                       [&](const auto& recipient) { return recipient && (!contact || recipient == contact); });
}

bool IsOnlyRecipient(CMessageBase& message, const std::shared_ptr<BUDDY_::CItem>& contact) {
    // Unlike in Matches, a null contact is no wildcard here: it gives false.
    return contact && message.GetRecipientCount() == 1 && message.GetRecipient() == contact;
}

}  // namespace MESSAGING
