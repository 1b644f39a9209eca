#pragma once

#include <string>
#include <utility>

// One sound device of the device lists.
struct CAudioDevice {
    CAudioDevice() = default;
    CAudioDevice(int id, std::wstring deviceName, int deviceFlags, std::wstring longName)
        : waveId(id), name(std::move(deviceName)), endpointName(std::move(longName)), flags(deviceFlags) {}

    // The endpoint's longer name when there is one, else the wave device's name.
    const std::wstring& GetDisplayName() const { return endpointName.empty() ? name : endpointName; }

    int waveId = -1;
    std::wstring name;          // the wave device's name
    std::wstring endpointName;  // the longer endpoint name; may be empty
    int flags = -1;
};
