#pragma once

#include <json/value.h>

#include <vector>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CSettingsTextWriter.h"

// One direction of the settings' "RadioSettings" object. Only the transmit side ("TX") keeps a wake-up sequence.

namespace foundation {

// Reads the members that `value` holds as texts (the wake-up sequence as a number, kept within its bounds); a
// member that is absent or of another type leaves its field as it was.
void ReadRadioPortSettings(const Json::Value& value, bool transmit, CRadioPortSettings& record);

// The members in the order the settings file keeps them, their values as JSON texts.
std::vector<CSettingsTextWriter::Member> RadioPortMembers(const CRadioPortSettings& record, bool transmit);

}  // namespace foundation
