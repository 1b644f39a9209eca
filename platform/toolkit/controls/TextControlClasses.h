#pragma once

namespace plat::detail {

// Registers the edit box and the combo box with its list under their system class names.
void RegisterTextControlClasses();

}  // namespace plat::detail
