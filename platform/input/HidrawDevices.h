#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/kernel/UniqueFd.h"

namespace plat {

// A hidraw device as the layer sees it: its path, ids, names and report descriptor.
struct HidrawDevice {
    std::string path;
    DWORD vendorId = 0;
    DWORD productId = 0;
    // The USB device's release number; 0 for a device not on USB.
    DWORD versionNumber = 0;
    // The USB device's strings; a device not on USB has its kernel name as the product and no manufacturer.
    std::string manufacturer;
    std::string product;
    std::vector<BYTE> reportDescriptor;
};

// Where hidraw devices come from: the machine's (/sys/class/hidraw and /dev/hidraw*), or a test's. Open hands out
// a descriptor whose reads deliver one report each, opened read-only, non-blocking and close-on-exec; OpenReadWrite
// one that also takes output reports, one per write, led by the report number (0 for unnumbered reports).
class HidrawBackend {
public:
    virtual ~HidrawBackend() = default;
    virtual std::vector<HidrawDevice> List() = 0;
    virtual UniqueFd Open(const std::string& path) = 0;
    virtual UniqueFd OpenReadWrite(const std::string& path) = 0;
};

// Null restores the machine's devices.
void SetHidrawBackend(std::shared_ptr<HidrawBackend> backend);
std::vector<HidrawDevice> ListHidrawDevices();
UniqueFd OpenHidrawDevice(const std::string& path);
// The machine's devices open only by absolute path and as character devices: reports are never written to a file.
UniqueFd OpenHidrawDeviceReadWrite(const std::string& path);

}  // namespace plat
