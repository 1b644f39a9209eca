#pragma once

#include <functional>
#include <memory>

class CGallery;

namespace history {

// The shared images of the signed-in user, looked up at every call: the controller makes a new gallery at each
// logon step and at sign-out, and none may exist meanwhile (an empty answer, and the call does nothing).
using GallerySource = std::function<std::shared_ptr<CGallery>()>;

}  // namespace history
