#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/input/HidrawDevices.h"

namespace test {

// Hidraw devices a test scripts (installed as the layer's devices by ScopedHidraw): each open of a device is one end
// of a datagram socket pair, so that each report the test sends arrives as one read, as from hidraw.
class ScriptedHidraw : public plat::HidrawBackend {
public:
    // A device of one 3-byte unnumbered input report (foot pedals and headset buttons are such), under the
    // consumer-control usage.
    static std::vector<std::uint8_t> PedalDescriptor();

    void Add(plat::HidrawDevice device);
    // Sends `report` as hidraw would deliver it (without an ID byte for unnumbered reports) to every open
    // descriptor of the device; how many got it.
    std::size_t Send(const std::string& path, std::span<const std::uint8_t> report);
    // The output reports written to the device since the last call, descriptor by descriptor, each oldest first.
    std::vector<std::vector<std::uint8_t>> TakeWritten(const std::string& path);

    std::vector<plat::HidrawDevice> List() override;
    plat::UniqueFd Open(const std::string& path) override;
    // The same descriptors: each end of the pair carries reports both ways.
    plat::UniqueFd OpenReadWrite(const std::string& path) override { return Open(path); }

private:
    std::mutex m_mutex;
    std::vector<plat::HidrawDevice> m_devices;
    std::multimap<std::string, plat::UniqueFd> m_ends;
};

// Scripted devices in place of the machine's for the lifetime of a scope.
class ScopedHidraw {
public:
    ScopedHidraw();
    ~ScopedHidraw();
    ScopedHidraw(const ScopedHidraw&) = delete;
    ScopedHidraw& operator=(const ScopedHidraw&) = delete;

    ScriptedHidraw* operator->() const { return m_devices.get(); }

private:
    std::shared_ptr<ScriptedHidraw> m_devices;
};

}  // namespace test
