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

// The objects whose windows the calling thread is creating, the latest on top: a window's first message binds it
// to the object. A dialog's procedure hears its first message only after the template's controls are made (which
// may make windows of their own), so a pending dialog object is taken only by a dialog's procedure, and a window's
// only by a window class's: a control of a class of ours in the template neither takes the dialog's object nor
// loses it for the dialog.
enum class Creating { Window, Dialog };
void SetCreatingObject(CMessageMap* object, Creating kind);
// The object on top when it is of that kind; null (and the pending one left) otherwise.
CMessageMap* TakeCreatingObject(Creating kind);
// Drops `object` when its window was not made, and so never took it.
void ForgetCreatingObject(const CMessageMap* object);

}  // namespace detail
}  // namespace plat
