#pragma once

#include <string_view>

// Opens a folder of the user's own in the desktop's file manager (xdg-open, started by its path with the folder as
// its one argument). Only an absolute path naming an existing folder of this user that nobody else may write to is
// opened: a text that names a file, a program or a link to a web page opens nothing, and neither does a folder that
// is gone; each refusal is logged. OpenUrl, which takes only web and mail links, cannot stand in for it. True when
// the file manager was started. Does not wait for it.
bool OpenLocalFolder(std::wstring_view folder);
