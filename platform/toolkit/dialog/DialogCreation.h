#pragma once

#include <memory>

#include "platform/toolkit/dialog/DialogState.h"

namespace plat::detail {

// The state of the dialog the calling thread is creating, handed to its window as WM_NCCREATE arrives.
std::shared_ptr<DialogState> TakeCreatingDialog();

}  // namespace plat::detail
