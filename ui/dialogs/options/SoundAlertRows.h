#pragma once

#include <span>

namespace NAdvOpt {

// One row of the sound alerts page: the sound's number in the settings, its controls and the file it takes when
// checked without one, relative to the program folder.
struct SoundAlertRow {
    int sound;
    int check;
    int test;
    int change;
    const wchar_t* defaultFile;
};

// The page's nine rows from top to bottom (the connection error before the end of an incoming message).
std::span<const SoundAlertRow> SoundAlertRows();

}  // namespace NAdvOpt
