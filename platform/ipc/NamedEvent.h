#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/kernel/Types.h"

namespace plat {

// Creates or opens a manual-reset event known by name to every process of this user; a new one starts not
// signalled, an opened one has the state the others see. Afterwards GetLastError() is ERROR_ALREADY_EXISTS when a
// living handle (of this or another process) held the name. SetEvent and ResetEvent on any handle reach every
// process holding the event before they return, and the kernel's waits wait on it like on any event. Processes of
// other users can neither open nor signal it. Null when the runtime folder is unusable or the name too long for a
// file name.
HANDLE CreateNamedEvent(const std::wstring& name);

// Tests: serve requests to this process's named events only from processes of `user`; nullopt restores the
// default, this process's own user.
void SetNamedEventPeerUser(std::optional<uid_t> user);

}  // namespace plat
