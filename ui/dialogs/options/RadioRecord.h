#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/CRadioPortSettings.h"

namespace NAdvOpt {

// What one sub-page of the radio page holds: its keying buttons, its wake-up box (the transmit side's only) and the
// item data of each list's selection, none for a list without one.
struct RadioControls {
    bool comChecked = false;
    bool cm108Checked = false;
    std::wstring wakeUpText;
    std::optional<long> comDevice;
    std::optional<long> comSignal;
    std::optional<long> comLevel;
    std::optional<long> cm108Device;
    std::optional<long> cm108Signal;
    std::optional<long> cm108Level;
};

// The names of the devices the radio page's lists offer, in the order of their item data.
struct RadioDevices {
    std::vector<std::wstring> ports;
    std::vector<std::wstring> cm108;
};

// The wake-up sequence's longest length in ms.
constexpr std::uint32_t kLongestWakeUp = 2000;

// A sub-page read back into its direction's record, starting from `previous`. A device list without a selection
// keeps the record's device, as an empty enumeration does: a stored port that is unplugged has no entry, and reading
// it as the first port would move the keying to another device when the user changes something else. A line list
// without a selection reads as line 0, a level list as high.
CRadioPortSettings ReadRadioRecord(const RadioControls& controls, bool transmit, const RadioDevices& devices,
                                   const CRadioPortSettings& previous);

// The wake-up box's text as a length: its number, saturating, held to 0..2000.
std::uint32_t ReadWakeUpLength(const std::wstring& text);

}  // namespace NAdvOpt
