#pragma once

#include <optional>
#include <string>

#include "platform/ui/Window.h"

namespace test {

// The middle of the first shown piece of the link to `target` in a link-text control, in its client coordinates;
// none when no such link shows. Called on the control's thread.
std::optional<plat::POINT> LinkPoint(plat::HWND link, const std::wstring& target);

}  // namespace test
