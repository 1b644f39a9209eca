#include "platform/ui/ForeignChild.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/WindowTable.h"

namespace plat {

unsigned long ForeignChildSlot(HWND hwnd) {
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // From now on its moves and sizes reach the display, which places the slot with it.
        window->foreignChild = true;
    }
    return detail::RequestForeignChild(hwnd);
}

UINT ForeignChildSlotMessage() {
    static const UINT message = RegisterWindowMessage(L"TalvikForeignChildSlot");
    return message;
}

}  // namespace plat
