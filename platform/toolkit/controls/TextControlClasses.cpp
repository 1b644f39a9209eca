/*
 * Registers the edit class first, then the combo box and its list, ignoring any results.
 */
#include "platform/toolkit/controls/TextControlClasses.h"

#include "platform/toolkit/controls/ComboBoxData.h"
#include "platform/toolkit/controls/EditControl.h"

namespace plat::detail {

void RegisterTextControlClasses() {
    RegisterEditClass();
    RegisterComboBoxClass();
    RegisterComboListClass();
}

}  // namespace plat::detail
