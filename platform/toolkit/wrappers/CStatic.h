/*
 * Wraps the icon messages of a STATIC control, casting icon handles to and from message arguments.
 */
#pragma once

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Static.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A STATIC control: text, icon, picture or frame.
template <class TBase = CWindow>
class CStaticT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_STATIC; }

    // Returns the icon shown before, or null if there was none, so that a caller who owns it can
    // release it.
    HICON SetIcon(HICON icon) const {
        return reinterpret_cast<HICON>(this->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(this->SendMessage(STM_GETICON)); }
};
using CStatic = CStaticT<CWindow>;

}  // namespace plat
