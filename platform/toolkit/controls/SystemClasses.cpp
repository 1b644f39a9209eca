#include "platform/toolkit/controls/SystemClasses.h"

#include <mutex>

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/Static.h"

namespace plat {

void RegisterSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::RegisterButtonClass();
        detail::RegisterStaticClass();
    });
}

}  // namespace plat
