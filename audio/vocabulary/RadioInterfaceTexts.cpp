/*
 * Translates radio interface settings between their texts and numbers. Each name table serves both
 * directions, the number being the name's index, so parsing and naming cannot drift apart. Input
 * outside a table falls back to its first entry instead of failing.
 */
#include "audio/vocabulary/RadioInterfaceTexts.h"

#include <array>
#include <span>

#include "foundation/vocabulary/AsciiText.h"

namespace {

// The order is part of the meaning: moving a name changes the number it stands for, and the first
// name is also the fallback.
constexpr std::array<const char*, 3> kKeyingNames{"VOX", "COM", "CM108"};
constexpr std::array<const char*, 6> kSerialLineNames{"RTS", "DTR", "CTS", "DSR", "Ring", "CD"};
constexpr std::array<const char*, 6> kCm108LineNames{"GPIO1", "GPIO2", "GPIO3", "GPIO4", "VOL UP", "VOL DN"};

std::int32_t Parse(std::span<const char* const> names, std::string_view text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (foundation::EqualsAsciiNoCase(text, names[i])) {
            return static_cast<std::int32_t>(i);
        }
    }
    // Unknown text gives the same 0 as the first name, so callers cannot tell the two apart.
    return 0;
}

const char* NameOf(std::span<const char* const> names, std::int32_t value) {
    return value > 0 && static_cast<std::size_t>(value) < names.size() ? names[static_cast<std::size_t>(value)]
                                                                       : names.front();
}

}  // namespace

std::int32_t ParseRadioKeying(std::string_view text) {
    return Parse(kKeyingNames, text);
}

const char* RadioKeyingName(std::int32_t keying) {
    return NameOf(kKeyingNames, keying);
}

std::int32_t ParseSerialLine(std::string_view text) {
    return Parse(kSerialLineNames, text);
}

const char* SerialLineName(std::int32_t line) {
    return NameOf(kSerialLineNames, line);
}

std::int32_t ParseCm108Line(std::string_view text) {
    return Parse(kCm108LineNames, text);
}

const char* Cm108LineName(std::int32_t line) {
    return NameOf(kCm108LineNames, line);
}

bool audio::ParseSignalLevelHigh(std::string_view text) {
    // Everything except "low" in some letter case counts as high, empty text included.
    return !foundation::EqualsAsciiNoCase(text, "low");
}

const char* audio::SignalLevelName(bool high) {
    return high ? "high" : "low";
}

std::uint32_t GetMinWakeUpSequenceLength() {
    return 0;
}

std::uint32_t GetMaxWakeUpSequenceLength() {
    return 2000;
}
