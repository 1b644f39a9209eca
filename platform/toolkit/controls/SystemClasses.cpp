/*
 * Registers the standard control classes and installs the caption text painter in one call_once
 * block, so later calls do nothing and a call made meanwhile on another thread waits until the
 * block has finished.
 */
#include "platform/toolkit/controls/SystemClasses.h"

#include <mutex>

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBoxData.h"
#include "platform/toolkit/controls/EditControl.h"
#include "platform/toolkit/controls/Static.h"
#include "platform/toolkit/text/CaptionText.h"
#include "platform/ui/NonClient.h"

namespace plat {

void RegisterSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::RegisterButtonClass();
        detail::RegisterStaticClass();
        detail::RegisterEditClass();
        detail::RegisterComboBoxClass();
        detail::RegisterComboListClass();
        detail::SetCaptionTextPainter(detail::DrawCaptionText);
    });
}

}  // namespace plat
