#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ScopedFd.h"

namespace test {

// A virtual HID device on USB that the kernel makes through /dev/uhid (root only, with the uhid module), so that a
// test goes the whole way through hidraw: its node, its ids from sysfs and its reads and writes. Where /dev/uhid
// cannot be opened the device is not open, and the test skips.
class UhidDevice {
public:
    UhidDevice(const std::string& name, const std::vector<std::uint8_t>& descriptor, std::uint32_t vendor,
               std::uint32_t product);
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    bool IsOpen() const { return m_fd.IsValid(); }
    // Why the device could not be made, for the skip message.
    const std::string& Failure() const { return m_failure; }
    // The hidraw node the kernel made for it, waited for in real time; empty when none came.
    std::string AwaitHidrawPath() const;
    // An input report, as the device would send it.
    void Send(const std::vector<std::uint8_t>& report);
    // The output reports written to the device since the last call, as hidraw handed them on (report number first).
    std::vector<std::vector<std::uint8_t>> TakeOutput();

private:
    const std::string m_name;
    const std::uint32_t m_vendor;
    const std::uint32_t m_product;
    ScopedFd m_fd;
    std::string m_failure;
};

}  // namespace test
