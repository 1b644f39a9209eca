#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Identifies one sound device of the device lists: the system's device number, its name and the index of a
// source line within it (-1 for the whole device).
struct CSoundDeviceId {
    std::int32_t id = -1;
    std::wstring name;
    std::int32_t index = -1;

    // The same line of the same-named device; the number is not compared, it changes when devices come and go.
    bool Equals(const CSoundDeviceId& other) const;
    bool NotEqual(const CSoundDeviceId& other) const { return !Equals(other); }

    // The two searches over device lists.
    bool MatchesIdAndIndex(std::int32_t otherId, std::int32_t otherIndex) const;
    bool MatchesNameAndIndex(std::wstring_view otherName, std::int32_t otherIndex) const;
};
