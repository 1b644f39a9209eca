#pragma once

#include <cstdint>
#include <string_view>

// The kinds of the radio interface of the radio-gateway mode and their texts in the settings file. Parsing ignores
// ASCII case and reads every unknown text as the first kind; naming gives the first kind's text for every unknown
// number.

// How one direction keys the radio, or learns that it receives.
constexpr std::int32_t kRadioKeyingVox = 0;    // the radio keys itself on voice
constexpr std::int32_t kRadioKeyingCom = 1;    // a modem line of a serial port
constexpr std::int32_t kRadioKeyingCm108 = 2;  // a GPIO pin of a CM108-family USB sound chip

// Modem lines of a serial port.
constexpr std::int32_t kSerialLineRts = 0;
constexpr std::int32_t kSerialLineDtr = 1;
constexpr std::int32_t kSerialLineCts = 2;
constexpr std::int32_t kSerialLineDsr = 3;
constexpr std::int32_t kSerialLineRing = 4;
constexpr std::int32_t kSerialLineCd = 5;

// Lines of a CM108 chip.
constexpr std::int32_t kCm108LineGpio1 = 0;
constexpr std::int32_t kCm108LineGpio2 = 1;
constexpr std::int32_t kCm108LineGpio3 = 2;
constexpr std::int32_t kCm108LineGpio4 = 3;
constexpr std::int32_t kCm108LineVolumeUp = 4;
constexpr std::int32_t kCm108LineVolumeDown = 5;

// "VOX", "COM", "CM108".
std::int32_t ParseRadioKeying(std::string_view text);
const char* RadioKeyingName(std::int32_t keying);

// "RTS", "DTR", "CTS", "DSR", "Ring", "CD".
std::int32_t ParseSerialLine(std::string_view text);
const char* SerialLineName(std::int32_t line);

// "GPIO1", "GPIO2", "GPIO3", "GPIO4", "VOL UP", "VOL DN".
std::int32_t ParseCm108Line(std::string_view text);
const char* Cm108LineName(std::int32_t line);

namespace audio {

// A line's active level: high unless the text is "low"; written "high" or "low".
bool ParseSignalLevelHigh(std::string_view text);
const char* SignalLevelName(bool high);

}  // namespace audio

// The bounds of the wake-up sequence sent before transmitting, in ms.
std::uint32_t GetMinWakeUpSequenceLength();
std::uint32_t GetMaxWakeUpSequenceLength();
