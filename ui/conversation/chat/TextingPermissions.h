#pragma once

#include <memory>

namespace BUDDY_ {
class CItem;
}

namespace conversation {

// What the current conversation's contact may be sent, as the chat window's buttons and its input box's drops
// follow it.
struct TextingPermissions {
    bool text = false;
    bool alert = false;
    bool image = false;

    bool operator==(const TextingPermissions&) const = default;
    // The input box takes typing and dropped text for a text or an alert.
    bool InputBox() const { return text || alert; }
};

// A contact that can receive texts (kind 16) with texts allowed in the settings, call alerts (kind 2), and pictures
// (kind 4) unless pictures are restricted. Nothing for no contact or one that is not a person or a channel.
TextingPermissions PermissionsFor(const std::shared_ptr<BUDDY_::CItem>& contact, bool textsAllowed,
                                  bool imagesRestricted);

}  // namespace conversation
