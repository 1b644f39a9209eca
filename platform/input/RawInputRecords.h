#pragma once

#include <span>
#include <vector>

#include "platform/input/RawInput.h"

namespace plat::detail {

// The record bytes of a keyboard, mouse or HID input (RAWINPUT with the HID reports behind it).
std::vector<BYTE> KeyboardRecord(UINT virtualKey, WORD scanCode, bool down);
std::vector<BYTE> MouseRecord(WORD buttonFlags);
std::vector<BYTE> HidRecord(HANDLE device, std::span<const BYTE> report);

// Keeps a record until GetRawInputData reads it. The records not read are bounded: the oldest goes first.
HRAWINPUT StoreRawInput(std::vector<BYTE> record);

// The handles that stand for the keyboard and the mouse in records and the device list.
HANDLE KeyboardDeviceHandle();
HANDLE MouseDeviceHandle();

}  // namespace plat::detail
