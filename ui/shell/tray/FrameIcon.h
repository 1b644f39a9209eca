#pragma once

#include "platform/toolkit/icons/Icon.h"

class CAnimation;

namespace shell {

// An icon of one frame of a strip, which the caller destroys; null when the strip has no such frame.
plat::HICON FrameIcon(CAnimation& strip, int frame);

}  // namespace shell
