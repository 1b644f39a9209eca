#pragma once

#include "platform/ui/Messages.h"

namespace plat {

class CMessageMap;

namespace detail {

// The window objects by their windows. The table is the process's, so that an object let go on another thread
// than its window's (a log device released by the logger) still leaves it.
void BindWindowObject(HWND hwnd, CMessageMap* object);
void UnbindWindowObject(HWND hwnd, const CMessageMap* object);
CMessageMap* WindowObjectOf(HWND hwnd);

// The object whose window the calling thread is creating: the window's first message binds it to the object.
void SetCreatingObject(CMessageMap* object);
CMessageMap* TakeCreatingObject();

}  // namespace detail
}  // namespace plat
