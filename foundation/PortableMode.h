#pragma once

#include <string_view>

// Portable mode keeps the settings beside the program instead of in the user's folders: the "portable" start
// option turns it on, and so does a program file that lies on a removable drive (a stick carried between
// computers).

// True when the file or folder at `path` lies on a removable drive or on a disk attached through USB.
bool IsRemovableDrive(std::wstring_view path);

// Called once by the program entry for the "portable" option; there is no way back for the process.
void SetPortableMode();
bool IsPortableMode();
