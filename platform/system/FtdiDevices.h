#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat {

// An FTDI USB-serial device: its USB strings and the serial port the kernel made for it (empty when none).
struct FtdiDevice {
    std::string manufacturer;
    std::string description;
    std::string serial;
    std::string port;
};

// Where FTDI devices come from: the machine's, through libftdi1, or a test's. List answers libftdi's result of the
// search (the device count, or a negative error) and the devices whose strings could be read.
class FtdiBackend {
public:
    virtual ~FtdiBackend() = default;
    virtual int List(std::vector<FtdiDevice>& devices) = 0;
};

// Null restores the machine's devices.
void SetFtdiBackend(std::shared_ptr<FtdiBackend> backend);
int ListFtdiDevices(std::vector<FtdiDevice>& devices);

}  // namespace plat
