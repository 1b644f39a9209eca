#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernel/Types.h"

namespace audio {

// The HID part of a raw input record as GetRawInputData handed it over: the device and its reports (size of one
// report × report count bytes). None for a record of another type or one too short for what its header claims.
struct RawHidRecord {
    plat::HANDLE device;
    std::span<const std::uint8_t> reports;
};

std::optional<RawHidRecord> ReadRawHidRecord(std::span<const std::uint8_t> record);

// The whole record of a WM_INPUT's handle (its lParam), which is then gone; empty when it cannot be read.
std::vector<std::uint8_t> TakeRawInputRecord(plat::LPARAM handle);

}  // namespace audio
