#include "platform/ui/Cursor.h"

#include <atomic>
#include <cstdint>

#include "platform/kernel/Thread.h"
#include "platform/system/Resources.h"
#include "platform/ui/PresenterLink.h"

namespace plat {
namespace {

// A system cursor's handle is its identifier: there is nothing else to a cursor here, the display draws it.
HCURSOR HandleOf(int systemCursor) {
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(systemCursor));
}

std::atomic<HCURSOR>& Current() {
    static std::atomic<HCURSOR> current{HandleOf(IDC_ARROW)};
    return current;
}

}  // namespace

HCURSOR LoadCursor(int systemCursor) {
    if (systemCursor != IDC_ARROW && systemCursor != IDC_WAIT && systemCursor != IDC_NO && systemCursor != IDC_HAND) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(systemCursor);
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = Current().exchange(cursor);
    if (previous != cursor) {
        detail::NotifyWindowsChanged();
    }
    return previous;
}

HCURSOR GetCursor() {
    return Current().load();
}

namespace detail {

int SystemCursorOf(HCURSOR cursor) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor));
}

}  // namespace detail

}  // namespace plat
