/*
 * Creates a virtual HID device by writing event records to /dev/uhid and talks to the kernel
 * through the same descriptor. The constructor registers the device or leaves the reason in
 * m_failure with the descriptor invalid. After that AwaitHidrawPath finds its node, Send plays the
 * device's side and TakeOutput collects what was written to it. The destructor unregisters it.
 */
#include "tests/support/UhidDevice.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/input/HidrawDevices.h"
#include "tests/support/VirtualTime.h"

namespace test {

UhidDevice::UhidDevice(const std::string& name, const std::vector<std::uint8_t>& descriptor, std::uint32_t vendor,
                       std::uint32_t product)
    : m_name(name), m_vendor(vendor), m_product(product), m_fd(::open("/dev/uhid", O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    if (!m_fd.IsValid()) {
        m_failure = std::string("/dev/uhid cannot be opened: ") + std::strerror(errno);
        return;
    }
    uhid_event create{};
    create.type = UHID_CREATE2;
    // The record starts zeroed and one byte is held back, so even a cut-off name stays terminated.
    std::strncpy(reinterpret_cast<char*>(create.u.create2.name), name.c_str(), sizeof(create.u.create2.name) - 1);
    // A descriptor longer than the kernel's field is cut to fit it.
    const std::size_t size = std::min(descriptor.size(), sizeof(create.u.create2.rd_data));
    std::memcpy(create.u.create2.rd_data, descriptor.data(), size);
    create.u.create2.rd_size = static_cast<std::uint16_t>(size);
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = vendor;
    create.u.create2.product = product;
    if (::write(m_fd.Get(), &create, sizeof(create)) != sizeof(create)) {
        m_failure = std::string("the kernel refused the device: ") + std::strerror(errno);
        // Closing the descriptor makes IsOpen false and keeps the destructor from destroying a
        // device that was never made.
        m_fd.Reset();
    }
}

UhidDevice::~UhidDevice() {
    if (m_fd.IsValid()) {
        uhid_event destroy{};
        destroy.type = UHID_DESTROY;
        (void)!::write(m_fd.Get(), &destroy, sizeof(destroy));
    }
}

// The kernel adds the node on its own time. A device not on USB as the layer reads it has its kernel name as the
// product, which tells ours from a real device of the same ids.
std::string UhidDevice::AwaitHidrawPath() const {
    std::string path;
    Eventually([&] {
        for (const plat::HidrawDevice& present : plat::ListHidrawDevices()) {
            // The ids alone could match real hardware, so a product name, where there is one, must
            // also contain ours.
            if (present.vendorId == m_vendor && present.productId == m_product &&
                (present.product.empty() || present.product.find(m_name) != std::string::npos)) {
                path = present.path;
                return true;
            }
        }
        return false;
    });
    return path;
}

void UhidDevice::Send(const std::vector<std::uint8_t>& report) {
    uhid_event input{};
    input.type = UHID_INPUT2;
    // Bytes beyond the record's data field are dropped, and the size sent is that of the shortened
    // report.
    const std::size_t size = std::min(report.size(), sizeof(input.u.input2.data));
    input.u.input2.size = static_cast<std::uint16_t>(size);
    std::memcpy(input.u.input2.data, report.data(), size);
    (void)!::write(m_fd.Get(), &input, sizeof(input));
}

std::vector<std::vector<std::uint8_t>> UhidDevice::TakeOutput() {
    std::vector<std::vector<std::uint8_t>> reports;
    // The descriptor does not block, so the read fails once the queue is empty and the loop ends.
    // Events of other types are read and dropped, so they do not pile up ahead of later reports.
    for (uhid_event event{}; ::read(m_fd.Get(), &event, sizeof(event)) > 0; event = {}) {
        if (event.type == UHID_OUTPUT) {
            // The kernel's record is packed: its bytes are copied out, never referred to.
            const std::uint16_t size = event.u.output.size;
            // The size comes from the record, so it is limited to the data field before the copy.
            std::vector<std::uint8_t> report(std::min<std::size_t>(size, sizeof(event.u.output.data)));
            std::memcpy(report.data(), &event.u.output.data[0], report.size());
            reports.push_back(std::move(report));
        }
    }
    return reports;
}

}  // namespace test
