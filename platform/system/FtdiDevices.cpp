/*
 * Lists FTDI USB-serial devices through a replaceable backend and finds the serial port that
 * belongs to each. ListFtdiDevices takes the current backend under a lock, which makes the
 * machine's own one when none is set, and runs its List after the lock is released. That List gets
 * the devices and their strings from libftdi, and PortOf matches a device to its ttyUSB node by
 * comparing bus number and device address with sysfs.
 */
#include "platform/system/FtdiDevices.h"

#include <ftdi.h>
#include <libusb.h>

#include <filesystem>
#include <mutex>

#include "platform/system/InputFileStream.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr int kStringSize = 128;

std::string ReadSysfsLine(const fs::path& path) {
    InputFileStream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The ttyUSB node below the USB device at `bus` and `address`.
std::string PortOf(libusb_device* device) {
    const std::string bus = std::to_string(libusb_get_bus_number(device));
    const std::string address = std::to_string(libusb_get_device_address(device));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", error)) {
        if (!entry.path().filename().string().starts_with("ttyUSB")) {
            continue;
        }
        fs::path folder = fs::canonical(entry.path() / "device", error);
        // Climbs from the port's own folder towards the root until a folder has a `devnum`, which
        // marks a USB device. When the link cannot be resolved, the loop is skipped and the next
        // port is tried.
        for (; !error && folder.has_relative_path(); folder = folder.parent_path()) {
            if (fs::exists(folder / "devnum", error)) {
                if (ReadSysfsLine(folder / "busnum") == bus && ReadSysfsLine(folder / "devnum") == address) {
                    return "/dev/" + entry.path().filename().string();
                }
                // The nearest USB device is the port's own; those further up are hubs, whose
                // numbers must not be compared.
                break;
            }
        }
    }
    return {};
}

class SystemFtdi : public FtdiBackend {
public:
    int List(std::vector<FtdiDevice>& devices) override {
        std::unique_ptr<ftdi_context, decltype(&ftdi_free)> context(ftdi_new(), ftdi_free);
        if (!context) {
            return -1;
        }
        // Should a device ever be opened, its serial port comes back when it is closed.
        context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        ftdi_device_list* list = nullptr;
        // With vendor and product both 0, libftdi searches for its built-in list of FTDI ids.
        const int count = ftdi_usb_find_all(context.get(), &list, 0, 0);
        for (ftdi_device_list* entry = list; entry; entry = entry->next) {
            char manufacturer[kStringSize] = {};
            char description[kStringSize] = {};
            char serial[kStringSize] = {};
            if (ftdi_usb_get_strings(context.get(), entry->dev, manufacturer, kStringSize, description, kStringSize,
                                     serial, kStringSize) == 0) {
                devices.push_back({manufacturer, description, serial, PortOf(entry->dev)});
            }
        }
        // This gives up the list's references to the USB devices, so PortOf has to run before it.
        ftdi_list_free(&list);
        return count;
    }
};

std::mutex& BackendMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<FtdiBackend>& Backend() {
    static auto* backend = new std::shared_ptr<FtdiBackend>;
    return *backend;
}

// The caller gets its own share of the backend, so one replaced during a List lives until that
// List returns.
std::shared_ptr<FtdiBackend> CurrentBackend() {
    std::lock_guard lock(BackendMutex());
    if (!Backend()) {
        Backend() = std::make_shared<SystemFtdi>();
    }
    return Backend();
}

}  // namespace

void SetFtdiBackend(std::shared_ptr<FtdiBackend> backend) {
    std::lock_guard lock(BackendMutex());
    Backend() = std::move(backend);
}

int ListFtdiDevices(std::vector<FtdiDevice>& devices) {
    return CurrentBackend()->List(devices);
}

}  // namespace plat
