#pragma once

#include <functional>
#include <memory>

class CHistoryManager;

namespace history {

// The history manager of the signed-in user, looked up at every call: the controller makes a new one at each logon
// step, and none exists while nobody is signed in (an empty answer, and the call does nothing).
using ManagerSource = std::function<std::shared_ptr<CHistoryManager>()>;

}  // namespace history
