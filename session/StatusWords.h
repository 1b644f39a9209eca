#pragma once

#include <json/value.h>

#include <cstdint>
#include <string_view>

// The word tables of the pushed "status_update": what a contact runs on, which codecs it speaks and the signed-in
// user's role and options in a channel.
namespace session {

// The device and platform words of "platform" and the radio-gateway word.
struct PlatformWords {
    int device = 0;
    int platform = 0;
    bool radioGateway = false;
};

// A non-empty text is a device word; in an array of texts the first "radio gateway" (any case) marks a gateway and
// each other word fills the device code while that is 0 and the platform code while that is 0, each from its own
// table.
PlatformWords ReadPlatformWords(const Json::Value& platform);
// "opus" 1, "speex" 2, "amr" 4, compared without regard to case; anything else 0.
std::uint32_t CodecFlagFromName(std::string_view name);
// A text's flag, the OR over an array's texts, and 2 (Speex alone) for anything else, a missing value included.
std::uint32_t FeatureMaskOf(const Json::Value& codec);
// The user's role from the role bits: bit 0 owner 5, bit 7 admin 4, bit 1 moderator 3, bit 2 trusted 2, else
// member 1; the lowest listed bit wins.
int ChannelRoleOf(std::int32_t bits);
// The channel mode from the option bits: bit 2 gives 2, bit 3 gives 3, bit 1 gives 1, else 0.
int ChannelModeOf(std::int32_t options);

}  // namespace session
