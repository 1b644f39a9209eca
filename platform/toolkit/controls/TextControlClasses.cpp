#include "platform/toolkit/controls/TextControlClasses.h"

#include "platform/toolkit/controls/EditControl.h"

namespace plat::detail {

void RegisterTextControlClasses() {
    RegisterEditClass();
}

}  // namespace plat::detail
