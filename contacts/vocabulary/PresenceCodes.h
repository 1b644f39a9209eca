#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The presence, device and platform words of the service protocol and their codes. Texts are read without
// regard to ASCII case; every unknown text reads as 0.

namespace BUDDY_ {

// The presence codes that the items, the settings and the protocol share.
constexpr std::int32_t kStatusOffline = 0;
constexpr std::int32_t kStatusStandby = 1;
constexpr std::int32_t kStatusOnline = 2;
constexpr std::int32_t kStatusHeadphones = 5;
// A channel being joined.
constexpr std::int32_t kStatusConnecting = 6;
// An item kept outside the list.
constexpr std::int32_t kStatusOutside = 7;

}  // namespace BUDDY_

// 0 offline, 1 standby, 2 online, 3 busy, 4 away, 5 headphones; 6 is a connected channel and 7 an item kept
// outside the list, both written as "online".
std::int32_t StatusCodeFromText(std::string_view text);
std::string StatusCodeToText(std::int32_t code);

// 1 "desktop", 2 "mobile"; writing any other code gives an empty text.
std::int32_t DeviceCodeFromText(std::string_view text);
std::string DeviceCodeToText(std::int32_t code);

// 1 "windows", 2 "blackberry", 3 "android", 4 "ios", 5 "wp"; the service reports platforms, we never send one.
std::int32_t PlatformCodeFromText(std::string_view text);

// The list image of a presence code; 1 (offline) for any code not in the table.
std::int32_t StatusToImageCode(std::int32_t code);
// The group image, also shown when an item has no status image or there is no item.
std::int32_t GetDefaultImageIndex();
