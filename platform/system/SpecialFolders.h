#pragma once

#include <filesystem>

namespace plat {

// The per-user folders of the program, after the XDG base directories: settings ("roaming application data") in
// $XDG_CONFIG_HOME, the older settings place ("local application data") in $XDG_DATA_HOME, the layer's own state
// (registry, data-protection key) in $XDG_STATE_HOME/talvik, and the desktop's autostart entries in
// $XDG_CONFIG_HOME/autostart, the user's documents in $XDG_DOCUMENTS_DIR ("Documents" in the home folder by
// default), and the user's pictures in the folder XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs when that is
// a folder, else the home folder. A relative value of a variable is ignored, as the XDG rules say. With a root
// folder set (SetRootFolder) they are "config", "data", "state/talvik", "config/autostart", "documents" and
// "pictures" below it.
enum class SpecialFolder { RoamingAppData, LocalAppData, PlatformState, Autostart, Documents, Pictures };

// Names the folder of `kind`. Without `create` the result is false when the folder does not exist as a directory;
// with it, missing levels are created with mode 0700. False as well when no home folder is known. The last error
// (GetLastError) holds the errno of a failure.
bool GetSpecialFolderPath(SpecialFolder kind, std::filesystem::path* path, bool create);

// The folder of machine-wide values: "machine" below the root folder when one is set, else "talvik" in the first
// folder of $XDG_CONFIG_DIRS (/etc/xdg by default). Never created here.
std::filesystem::path MachineConfigFolder();

}  // namespace plat
