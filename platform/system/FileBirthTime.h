#pragma once

#include "platform/kernel/Time.h"

namespace plat {

// The creation time of the open file `fd`, as GetFileTime gives it; false where the file system keeps none.
bool GetFileBirthTime(int fd, FILETIME* time);

}  // namespace plat
