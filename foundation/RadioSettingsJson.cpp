/*
 * Translates one direction's radio port settings between the JSON object and the record. Reading
 * changes a text field just where its member is a string, so the record's earlier values serve as
 * defaults. Writing lists the members in a fixed order. Both sides use the same key texts, which
 * must stay equal for a saved file to be read back.
 */
#include "foundation/RadioSettingsJson.h"

#include <algorithm>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

using W = CSettingsTextWriter;

template <class Apply>
void ReadText(const Json::Value& value, const char* key, Apply apply) {
    // In a const lookup an absent key yields a null value, which is no string, so `apply` is not
    // called. The lookup needs `value` to be an object or null.
    if (const Json::Value& member = value[key]; member.isString()) {
        apply(member.asString());
    }
}

}  // namespace

void foundation::ReadRadioPortSettings(const Json::Value& value, bool transmit, CRadioPortSettings& record) {
    ReadText(value, "Keying", [&](const std::string& text) { record.keying = ParseRadioKeying(text); });
    if (transmit) {
        // The bounds apply to whatever JsonReadUInt returns, the present value passed as its
        // fallback included.
        record.wakeUpMs = std::clamp(JsonReadUInt(value["VoxSequenceLenght"], record.wakeUpMs),
                                     GetMinWakeUpSequenceLength(), GetMaxWakeUpSequenceLength());
    }
    ReadText(value, "ComDevice", [&](const std::string& text) { record.comDevice = Utf8ToWide(text); });
    ReadText(value, "ComSignal", [&](const std::string& text) { record.comSignal = ParseSerialLine(text); });
    ReadText(value, "ComSignalLevel",
             [&](const std::string& text) { record.comSignalLevel = audio::ParseSignalLevelHigh(text); });
    ReadText(value, "Cm108Device", [&](const std::string& text) { record.cm108Device = Utf8ToWide(text); });
    ReadText(value, "Cm108Signal", [&](const std::string& text) { record.cm108Signal = ParseCm108Line(text); });
    ReadText(value, "Cm108SignalLevel",
             [&](const std::string& text) { record.cm108SignalLevel = audio::ParseSignalLevelHigh(text); });
}

std::vector<CSettingsTextWriter::Member> foundation::RadioPortMembers(const CRadioPortSettings& record, bool transmit) {
    std::vector<W::Member> members{{"Keying", W::Text(RadioKeyingName(record.keying))}};
    if (transmit) {
        // The key's spelling is part of the file format and matches the one read above; changing
        // it on one side would lose the stored value.
        members.emplace_back("VoxSequenceLenght", W::Number(record.wakeUpMs));
    }
    members.emplace_back("ComDevice", W::Text(record.comDevice));
    members.emplace_back("ComSignal", W::Text(SerialLineName(record.comSignal)));
    members.emplace_back("ComSignalLevel", W::Text(audio::SignalLevelName(record.comSignalLevel)));
    members.emplace_back("Cm108Device", W::Text(record.cm108Device));
    members.emplace_back("Cm108Signal", W::Text(Cm108LineName(record.cm108Signal)));
    members.emplace_back("Cm108SignalLevel", W::Text(audio::SignalLevelName(record.cm108SignalLevel)));
    return members;
}
