/*
 * Works out which kinds of message a contact can take, by joining what the contact itself can
 * receive with the two settings passed in.
 */
#include "ui/conversation/chat/TextingPermissions.h"

#include "contacts/CBuddy.h"

namespace conversation {
namespace {

constexpr int kCanReceiveCallAlert = 2;
constexpr int kCanReceiveImage = 4;
constexpr int kCanReceiveText = 16;

}  // namespace

TextingPermissions PermissionsFor(const std::shared_ptr<BUDDY_::CItem>& contact, bool textsAllowed,
                                  bool imagesRestricted) {
    // The cast also gives null for an empty pointer, so both cases end with all three flags false.
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(contact.get());
    if (!buddy) {
        return {};
    }
    return TextingPermissions{textsAllowed && buddy->CanReceive(kCanReceiveText),
                              buddy->CanReceive(kCanReceiveCallAlert),
                              !imagesRestricted && buddy->CanReceive(kCanReceiveImage)};
}

}  // namespace conversation
