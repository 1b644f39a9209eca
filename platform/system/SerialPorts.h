#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat {

// A serial port as the layer lists it: its device path and, for a port on USB, the device's product name.
struct SerialPortInfo {
    std::string path;
    std::string friendlyName;
};

// An open serial port, used only for its modem lines. Lines are TIOCM_* bits. Each call is one request to the
// driver; false when the driver refused it (errno tells why).
class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual bool SetLines(int lines) = 0;
    virtual bool ClearLines(int lines) = 0;
    virtual bool GetLines(int& lines) = 0;
};

// Where serial ports come from: the machine's (/sys/class/tty and /dev), or a test's. Open gives null on failure,
// with errno set.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    virtual std::vector<SerialPortInfo> List() = 0;
    virtual std::unique_ptr<SerialPort> Open(const std::string& path) = 0;
};

// Null restores the machine's ports.
void SetSerialBackend(std::shared_ptr<SerialBackend> backend);
std::vector<SerialPortInfo> ListSerialPorts();
// Opens the port exclusively, as no controlling terminal, with hang-up on close turned off, so that closing it
// leaves the lines as they were last set. The machine's ports open only by absolute path and as character devices.
std::unique_ptr<SerialPort> OpenSerialPort(const std::string& path);

}  // namespace plat
