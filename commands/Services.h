#pragma once

#include <functional>
#include <memory>

#include "app/ClientTypes.h"

namespace commands {

class PictureHosts;

// What the commands call of the history above them, and what the controller keeps for them, wired by the
// controller; an unset member counts as absent.
struct Services {
    // Records a channel event of `code` (17 an ad-hoc conversation made, 18 left) for `item` with two empty texts,
    // when a history manager exists. Called on the network job runner's thread.
    std::function<void(const std::shared_ptr<BUDDY_::CItem>& item, int code)> addChannelEvent;
    // The servers that answered the user's uploads, known as picture hosts of the service's from then on.
    std::shared_ptr<PictureHosts> pictureHosts;
};

}  // namespace commands
