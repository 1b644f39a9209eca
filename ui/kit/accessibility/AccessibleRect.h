#pragma once

#include "platform/ui/Accessibility.h"

namespace kit {

// Fills accLocation's four answers from a rectangle; E_INVALIDARG when one is missing.
inline plat::HRESULT PutLocation(const plat::RECT& rect, plat::LONG* left, plat::LONG* top, plat::LONG* width,
                                 plat::LONG* height) {
    if (!left || !top || !width || !height) {
        return plat::E_INVALIDARG;
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return plat::S_OK;
}

}  // namespace kit
