/*
 * Lists and opens hidraw nodes through a replaceable backend. The free functions fetch the current
 * backend under a mutex but call it after the lock is released; their shared ownership keeps it
 * alive if another thread replaces it meanwhile. The system backend walks the sysfs class folder,
 * opens each node to ask for its ids and report descriptor, and then climbs the sysfs tree for the
 * USB attributes.
 */
#include "platform/input/HidrawDevices.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/system/CharacterDevice.h"
#include "platform/system/InputFileStream.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClassFolder = "/sys/class/hidraw";
constexpr const char* kDeviceFolder = "/dev";

std::string ReadSysfsLine(const fs::path& path) {
    InputFileStream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The USB device above a hidraw node keeps the release number and the strings; a device on another bus has none.
void ReadUsbAttributes(const std::string& name, HidrawDevice& device) {
    std::error_code error;
    // The class entry is reached through symbolic links; only the resolved path has the real bus
    // hierarchy as its parents. If it cannot be resolved, error ends the loop before its first
    // turn.
    fs::path folder = fs::canonical(fs::path(kClassFolder) / name / "device", error);
    for (; !error && folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::exists(folder / "bcdDevice", error)) {
            // The file holds hexadecimal digits without a prefix, so "0110" becomes 0x0110, which
            // is 272.
            device.versionNumber =
                static_cast<DWORD>(std::strtoul(ReadSysfsLine(folder / "bcdDevice").c_str(), nullptr, 16));
            device.manufacturer = ReadSysfsLine(folder / "manufacturer");
            device.product = ReadSysfsLine(folder / "product");
            return;
        }
    }
}

bool ReadDevice(const std::string& name, HidrawDevice& device) {
    device.path = std::string(kDeviceFolder) + "/" + name;
    UniqueFd fd(::open(device.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    hidraw_devinfo info{};
    int descriptorSize = 0;
    // A node that cannot be opened or queried is left out of the list rather than returned half
    // filled.
    if (!fd.IsValid() || ::ioctl(fd.Get(), HIDIOCGRAWINFO, &info) < 0 ||
        ::ioctl(fd.Get(), HIDIOCGRDESCSIZE, &descriptorSize) < 0) {
        return false;
    }
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC reads this field to learn how much to copy, so it must be set first; the clamp
    // keeps it within the value array.
    descriptor.size = static_cast<__u32>(std::clamp(descriptorSize, 0, HID_MAX_DESCRIPTOR_SIZE));
    if (::ioctl(fd.Get(), HIDIOCGRDESC, &descriptor) < 0) {
        return false;
    }
    device.reportDescriptor.assign(descriptor.value, descriptor.value + descriptor.size);
    // The ids are 16-bit numbers the kernel hands over as signed ones.
    device.vendorId = static_cast<std::uint16_t>(info.vendor);
    device.productId = static_cast<std::uint16_t>(info.product);
    ReadUsbAttributes(name, device);
    if (device.product.empty()) {
        // Zeroed and one byte longer than the size given to the ioctl, so a name cut to fit still
        // ends in a 0.
        char rawName[256] = {};
        if (::ioctl(fd.Get(), HIDIOCGRAWNAME(sizeof(rawName) - 1), rawName) >= 0) {
            device.product = rawName;
        }
    }
    return true;
}

class SystemHidraw : public HidrawBackend {
public:
    std::vector<HidrawDevice> List() override {
        std::vector<HidrawDevice> devices;
        std::error_code error;
        // With the error argument, a missing class folder gives an empty range, and so an empty
        // list, instead of an exception.
        for (const auto& entry : fs::directory_iterator(kClassFolder, error)) {
            HidrawDevice device;
            if (ReadDevice(entry.path().filename().string(), device)) {
                devices.push_back(std::move(device));
            }
        }
        return devices;
    }

    UniqueFd Open(const std::string& path) override {
        return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }

    UniqueFd OpenReadWrite(const std::string& path) override {
        return OpenCharacterDevice(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
};

std::mutex& BackendMutex() {
    // Allocated once and not destroyed, so that calls made while the process exits still find it.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<HidrawBackend>& Backend() {
    static auto* backend = new std::shared_ptr<HidrawBackend>;
    return *backend;
}

std::shared_ptr<HidrawBackend> CurrentBackend() {
    std::lock_guard lock(BackendMutex());
    // Reached on first use and after SetHidrawBackend was given null.
    if (!Backend()) {
        Backend() = std::make_shared<SystemHidraw>();
    }
    return Backend();
}

}  // namespace

void SetHidrawBackend(std::shared_ptr<HidrawBackend> backend) {
    std::lock_guard lock(BackendMutex());
    Backend() = std::move(backend);
}

std::vector<HidrawDevice> ListHidrawDevices() {
    return CurrentBackend()->List();
}

UniqueFd OpenHidrawDevice(const std::string& path) {
    return CurrentBackend()->Open(path);
}

UniqueFd OpenHidrawDeviceReadWrite(const std::string& path) {
    return CurrentBackend()->OpenReadWrite(path);
}

}  // namespace plat
