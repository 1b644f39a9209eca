#pragma once

namespace history {

// The name of the SQLite file system for databases named through an open folder (plat::PathInFolder). SQLite's
// own resolves every link of a path before it opens the file, which would turn such a name back into the folder's
// path of the moment; this one keeps the name as it is, so that the kernel reaches the file, its journal and its
// write-ahead files through the folder's descriptor. Everything else is SQLite's default file system. Registered
// with SQLite at the first call, which must come after the threading mode is chosen (it starts SQLite up).
const char* FolderVfsName();

}  // namespace history
