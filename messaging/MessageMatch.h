#pragma once

#include <memory>
#include <string>

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {

class CMessageBase;

// How the manager finds a message by contact and id: one of its recipients is the contact (any, for none), and the
// id, unless empty, is the message's, ignoring case. A message without recipients matches nothing.
bool Matches(CMessageBase& message, const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& id);

// Whether `contact` is the message's only recipient.
bool IsOnlyRecipient(CMessageBase& message, const std::shared_ptr<BUDDY_::CItem>& contact);

}  // namespace MESSAGING
