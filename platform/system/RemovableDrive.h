#pragma once

#include <string>

namespace plat {

// True when the file or folder at `path` lies on a removable block device or on any disk attached through USB
// (a USB hard disk reports itself fixed, yet leaves with its owner all the same). Read from sysfs below
// `sysRoot`; false for a path that does not exist and for files that live on no block device (tmpfs, network).
bool IsOnRemovableDrive(const std::string& path, const std::string& sysRoot = "/sys");

}  // namespace plat
