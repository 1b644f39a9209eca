#pragma once

#include "platform/kernel/Types.h"

namespace plat {

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};

// A new random GUID (version 4, RFC 4122 variant) from OpenSSL's generator; false when the generator fails.
bool CoCreateGuid(GUID* guid);

}  // namespace plat
