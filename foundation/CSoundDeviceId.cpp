/*
 * Compares sound devices by source-line index together with either the system's device number or
 * the name, ignoring case; Equals goes by the name.
 */
#include "foundation/CSoundDeviceId.h"

#include "foundation/CaseFold.h"

bool CSoundDeviceId::Equals(const CSoundDeviceId& other) const {
    return MatchesNameAndIndex(other.name, other.index);
}

bool CSoundDeviceId::MatchesIdAndIndex(std::int32_t otherId, std::int32_t otherIndex) const {
    return id == otherId && index == otherIndex;
}

bool CSoundDeviceId::MatchesNameAndIndex(std::wstring_view otherName, std::int32_t otherIndex) const {
    return index == otherIndex && IsEqualNoCase(name, otherName);
}
