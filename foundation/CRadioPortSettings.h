#pragma once

#include <cstdint>
#include <string>

// One direction (transmit or receive) of the radio interface of the radio-gateway mode, as the settings keep it.
struct CRadioPortSettings {
    std::int32_t keying = 0;     // 0 VOX, 1 serial port line, 2 CM108 GPIO
    std::uint32_t wakeUpMs = 0;  // wake-up sequence before transmitting; transmit side only
    std::wstring comDevice = L"COM1";
    std::int32_t comSignal = 2;  // 0 RTS, 1 DTR, 2 CTS, 3 DSR, 4 Ring, 5 CD
    bool comSignalLevel = true;  // the line is active high
    std::wstring cm108Device;
    std::int32_t cm108Signal = 0;  // 0 GPIO1, 1 GPIO2, 2 GPIO3, 3 GPIO4, 4 VOL UP, 5 VOL DN
    bool cm108SignalLevel = true;
};

// Comparisons of radio records; the options page uses them to see whether the user changed anything.
struct CRadioSettings {
    // Every field equal, the two device names ignoring case.
    static bool Equals(const CRadioPortSettings& a, const CRadioPortSettings& b);
    static bool Differs(const CRadioPortSettings& a, const CRadioPortSettings& b) { return !Equals(a, b); }
};
