#pragma once

#include <string>

namespace kit {

// The buffers that carry link targets in UM_LINK_ACTIVATED: a ring of several, so that a second activation
// before the first notice is handled does not change what the first one reads. Each holds at most 255
// characters and stays valid until the ring comes round to it again.
const wchar_t* KeepLinkTarget(const std::wstring& target);

}  // namespace kit
