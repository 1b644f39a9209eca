/*
 * Turns the raw state of a radio sub-page's controls into a settings record, without touching any
 * window. The record starts as a copy of the previous one, and each control then overwrites its
 * field, falling back to the old device or a fixed default where its list has no selection.
 */
#include "ui/dialogs/options/RadioRecord.h"

#include <algorithm>

#include "ui/dialogs/options/ProxyServerText.h"

namespace NAdvOpt {

namespace {

// The name of the chosen device; the previous one without a choice or for a choice that names none.
std::wstring ChosenDevice(const std::optional<long>& selection, const std::vector<std::wstring>& names,
                          const std::wstring& previous) {
    // The selection is an index into `names`: with three names, 3 or -1 keeps the previous device.
    if (!selection || *selection < 0 || static_cast<std::size_t>(*selection) >= names.size()) {
        return previous;
    }
    const std::wstring& name = names[static_cast<std::size_t>(*selection)];
    return name.empty() ? previous : name;
}

std::int32_t ChosenLine(const std::optional<long>& selection) {
    return static_cast<std::int32_t>(selection.value_or(0));
}

bool ChosenLevel(const std::optional<long>& selection) {
    return selection.value_or(1) != 0;
}

}  // namespace

std::uint32_t ReadWakeUpLength(const std::wstring& text) {
    // "5000" gives 2000, and an empty box gives 0.
    return std::min(ReadNumberText(text), kLongestWakeUp);
}

CRadioPortSettings ReadRadioRecord(const RadioControls& controls, bool transmit, const RadioDevices& devices,
                                   const CRadioPortSettings& previous) {
    // Fields not written below keep their old value, such as wakeUpMs on the receive side.
    CRadioPortSettings record = previous;
    // The COM button wins if both are checked; 0, with neither checked, is the value LoadSide
    // shows as VOX.
    record.keying = controls.comChecked ? 1 : (controls.cm108Checked ? 2 : 0);
    if (transmit) {
        record.wakeUpMs = ReadWakeUpLength(controls.wakeUpText);
    }
    record.comDevice = ChosenDevice(controls.comDevice, devices.ports, previous.comDevice);
    record.comSignal = ChosenLine(controls.comSignal);
    record.comSignalLevel = ChosenLevel(controls.comLevel);
    record.cm108Device = ChosenDevice(controls.cm108Device, devices.cm108, previous.cm108Device);
    record.cm108Signal = ChosenLine(controls.cm108Signal);
    record.cm108SignalLevel = ChosenLevel(controls.cm108Level);
    return record;
}

}  // namespace NAdvOpt
