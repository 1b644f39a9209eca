#pragma once

#include <optional>
#include <string>

#include "platform/webview/FileDialog.h"

namespace plat::detail {

// Shows `request` in GTK's file chooser dialog, modal to its owner (its X window made transient for the owner's,
// the owner disabled meanwhile) and runs the window system's messages until the user answers. The chosen path, and
// in `filterIndex` the chosen filter; nothing when cancelled or when a quit message ends the wait (which is posted
// again). Called on the thread that runs GTK.
std::optional<std::wstring> RunGtkFileChooser(const FileDialogRequest& request, DWORD* filterIndex);

}  // namespace plat::detail
