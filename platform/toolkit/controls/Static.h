#pragma once

#include "platform/ui/Messages.h"

namespace plat {

constexpr const wchar_t* WC_STATIC = L"STATIC";

namespace detail {

// Registers "STATIC": text (left, centred or right, wrapped or not, with mnemonics unless SS_NOPREFIX, and
// ellipses), an icon or a bitmap (at the top-left corner, or centred with SS_CENTERIMAGE), rectangles, frames and
// etched lines, and owner-drawn statics. With SS_NOTIFY a click sends STN_CLICKED to the parent.
void RegisterStaticClass();

}  // namespace detail

}  // namespace plat
