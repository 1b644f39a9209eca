#pragma once

#include <string>

namespace conversation {

// The hint line's link markup of the zoom hint ("zm_ttip"): a text that holds "%%" stays as it is; otherwise the
// link's target "link" goes before its last "%", or a link "here" is appended to a text without any.
std::wstring ZoomHintMarkup(const std::wstring& text);

}  // namespace conversation
