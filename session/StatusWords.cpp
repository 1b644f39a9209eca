/*
 * Translates the words and bit masks of a status update into small numeric codes. The JSON readers
 * take a text or an array of texts and give defaults for other types, while the bit functions test
 * one bit after another, so the order of their tests is the precedence.
 */
#include "session/StatusWords.h"

#include <string>

#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/vocabulary/CaseFold.h"

namespace session {
namespace {

constexpr std::uint32_t kSpeexOnly = 2;

bool IsNonEmptyText(const Json::Value& value) {
    return value.isString() && !value.asString().empty();
}

}  // namespace

PlatformWords ReadPlatformWords(const Json::Value& platform) {
    PlatformWords words;
    // A lone text sets the device code only; even "radio gateway" is looked up as a device here.
    if (IsNonEmptyText(platform)) {
        words.device = DeviceCodeFromText(platform.asString());
        return words;
    }
    if (!platform.isArray()) {
        return words;
    }
    for (const Json::Value& element : platform) {
        if (!IsNonEmptyText(element)) {
            continue;
        }
        const std::string word = element.asString();
        // Once the flag is set, a second "radio gateway" is looked up like any other word.
        if (!words.radioGateway && IsEqualNoCaseA(word, "radio gateway")) {
            words.radioGateway = true;
            continue;
        }
        // One word may fill both codes; a code still 0 stays open for later words.
        if (words.device == 0) {
            words.device = DeviceCodeFromText(word);
        }
        if (words.platform == 0) {
            words.platform = PlatformCodeFromText(word);
        }
    }
    return words;
}

std::uint32_t CodecFlagFromName(std::string_view name) {
    if (IsEqualNoCaseA(name, "opus")) {
        return 1;
    }
    if (IsEqualNoCaseA(name, "speex")) {
        return 2;
    }
    return IsEqualNoCaseA(name, "amr") ? 4 : 0;
}

std::uint32_t FeatureMaskOf(const Json::Value& codec) {
    if (codec.isString()) {
        return CodecFlagFromName(codec.asString());
    }
    if (!codec.isArray()) {
        return kSpeexOnly;
    }
    std::uint32_t mask = 0;
    for (const Json::Value& name : codec) {
        if (name.isString()) {
            mask |= CodecFlagFromName(name.asString());
        }
    }
    // "opus" and "amr" give 1 | 4 = 5; an empty array gives 0, not kSpeexOnly.
    return mask;
}

int ChannelRoleOf(std::int32_t bits) {
    if (bits & 1) {
        return 5;
    }
    // Tested before bit 1, so 130 (128 + 2) gives 4.
    if (bits & 128) {
        return 4;
    }
    if (bits & 2) {
        return 3;
    }
    return (bits & 4) ? 2 : 1;
}

// The order is 4, 8, 2: 12 gives 2, and 10 gives 3.
int ChannelModeOf(std::int32_t options) {
    if (options & 4) {
        return 2;
    }
    if (options & 8) {
        return 3;
    }
    return (options & 2) ? 1 : 0;
}

}  // namespace session
