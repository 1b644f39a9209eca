/*
 * Decides from sysfs whether the drive that holds a path can be taken away. The path's device
 * number leads to a link below `dev/block`, whose resolved target is the device's folder and also
 * names the buses above it. A path or device that cannot be resolved counts as not removable.
 */
#include "platform/system/RemovableDrive.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <system_error>

#include "platform/system/InputFileStream.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

bool ReadsOne(const fs::path& file) {
    InputFileStream in(file);
    char value = 0;
    return in >> value && value == '1';
}

bool IsOnUsbBus(const fs::path& devicePath) {
    for (const auto& part : devicePath) {
        const std::string name = part.string();
        // The length test keeps `name[3]` inside the name: "usb2" matches, "usb" and "usbfs" do
        // not.
        if (name.size() > 3 && name.starts_with("usb") && name[3] >= '0' && name[3] <= '9') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsOnRemovableDrive(const std::string& path, const std::string& sysRoot) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Device number 8, 1 gives "dev/block/8:1" below `sysRoot`.
    const fs::path link = fs::path(sysRoot) / "dev/block" /
                          (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)));
    std::error_code error;
    fs::path device = fs::canonical(link, error);
    if (error) {
        return false;
    }
    // A partition answers for the disk that holds it.
    if (fs::exists(device / "partition", error)) {
        device = device.parent_path();
    }
    return ReadsOne(device / "removable") || IsOnUsbBus(device);
}

}  // namespace plat
