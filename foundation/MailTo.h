#pragma once

#include <functional>
#include <string_view>

// Opens a new message to `address` in the desktop's mail program: xdg-email, started by its path with the
// "mailto:" link (reduced to the fields of a message) as its one argument and no attachment. It runs on a thread
// of its own, since the mail program may keep it waiting; `failed` runs on that thread when no mail program took
// the message (xdg-email missing or ending with another status than 0). False, with nothing run, when the thread
// could not be started.
bool StartMailTo(std::wstring_view address, std::function<void()> failed);
