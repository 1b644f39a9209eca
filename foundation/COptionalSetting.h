#pragma once

// A setting that may be absent from the settings file: its value counts for the program either way, but the
// writer writes it only while it is present.
template <class T>
struct COptionalSetting {
    T value;
    bool present = false;

    bool operator==(const COptionalSetting&) const = default;
};
