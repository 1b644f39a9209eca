/*
 * Finds the machine's serial ports through sysfs and opens them for modem-line control.
 * ListSerialPorts and OpenSerialPort ask whichever backend is current; the system one is created
 * on first use unless SetSerialBackend has put another in its place. The shared backend pointer is
 * read and written only under one mutex, but the listing or opening itself runs outside it, on a
 * copied reference. A TtyPort owns its descriptor and needs nothing more from the backend that
 * made it.
 */
#include "platform/system/SerialPorts.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/kernel/UniqueFd.h"
#include "platform/system/CharacterDevice.h"
#include "platform/system/InputFileStream.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClassFolder = "/sys/class/tty";
// The serial core's port type of a port that has no UART behind it.
constexpr const char* kNoUart = "0";

std::string ReadSysfsLine(const fs::path& path) {
    InputFileStream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The product string of the USB device above a tty, when it is on USB.
std::string UsbProduct(const fs::path& ttyFolder) {
    std::error_code error;
    fs::path folder = fs::canonical(ttyFolder / "device", error);
    // The resolved path is a chain of parent devices, so climbing meets the port's own USB device
    // before the hubs above it: from .../1-2/1-2:1.0/ttyUSB0 the first product file is in 1-2. The
    // climb ends at the root or at the first error.
    for (; !error && folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::exists(folder / "product", error)) {
            return ReadSysfsLine(folder / "product");
        }
    }
    return {};
}

// Consoles, pseudo terminals and the like have no device behind them; the 8250 driver registers ttyS nodes for
// UARTs that are not there.
bool IsSerialPort(const fs::path& ttyFolder) {
    std::error_code error;
    if (!fs::exists(ttyFolder / "device", error)) {
        return false;
    }
    const std::string name = ttyFolder.filename().string();
    // An unreadable type reads as an empty line, which differs from "0", so such a ttyS port stays
    // listed.
    return !name.starts_with("ttyS") || ReadSysfsLine(ttyFolder / "type") != kNoUart;
}

class TtyPort : public SerialPort {
public:
    explicit TtyPort(UniqueFd fd) : m_fd(std::move(fd)) {}

    bool SetLines(int lines) override { return ::ioctl(m_fd.Get(), TIOCMBIS, &lines) == 0; }
    bool ClearLines(int lines) override { return ::ioctl(m_fd.Get(), TIOCMBIC, &lines) == 0; }
    bool GetLines(int& lines) override { return ::ioctl(m_fd.Get(), TIOCMGET, &lines) == 0; }

private:
    UniqueFd m_fd;
};

class SystemSerial : public SerialBackend {
public:
    std::vector<SerialPortInfo> List() override {
        std::vector<SerialPortInfo> ports;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(kClassFolder, error)) {
            if (IsSerialPort(entry.path())) {
                ports.push_back({"/dev/" + entry.path().filename().string(), UsbProduct(entry.path())});
            }
        }
        std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        return ports;
    }

    std::unique_ptr<SerialPort> Open(const std::string& path) override {
        // Without O_NONBLOCK the open could wait for a carrier signal that never comes; without
        // O_NOCTTY the port could become the process's controlling terminal.
        UniqueFd fd = OpenCharacterDevice(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios settings{};
        if (!fd.IsValid() || ::ioctl(fd.Get(), TIOCEXCL) != 0 || ::tcgetattr(fd.Get(), &settings) != 0) {
            return nullptr;
        }
        // Only this flag changes; the other settings go back as they were read.
        settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        if (::tcsetattr(fd.Get(), TCSANOW, &settings) != 0) {
            return nullptr;
        }
        return std::make_unique<TtyPort>(std::move(fd));
    }
};

std::mutex& BackendMutex() {
    // Never destroyed, so it can still be locked from static destructors at exit.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<SerialBackend>& Backend() {
    static auto* backend = new std::shared_ptr<SerialBackend>;
    return *backend;
}

std::shared_ptr<SerialBackend> CurrentBackend() {
    std::lock_guard lock(BackendMutex());
    if (!Backend()) {
        Backend() = std::make_shared<SystemSerial>();
    }
    return Backend();
}

}  // namespace

void SetSerialBackend(std::shared_ptr<SerialBackend> backend) {
    std::lock_guard lock(BackendMutex());
    Backend() = std::move(backend);
}

std::vector<SerialPortInfo> ListSerialPorts() {
    return CurrentBackend()->List();
}

std::unique_ptr<SerialPort> OpenSerialPort(const std::string& path) {
    return CurrentBackend()->Open(path);
}

}  // namespace plat
