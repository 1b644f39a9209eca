#pragma once

namespace BUDDY_ {

// The presence codes as the items use them; their protocol texts and images are in the vocabulary.
constexpr int kStatusOffline = 0;
constexpr int kStatusStandby = 1;
constexpr int kStatusOnline = 2;
constexpr int kStatusHeadphones = 5;
// A channel being joined.
constexpr int kStatusConnecting = 6;
// An item kept outside the list.
constexpr int kStatusOutside = 7;

// The user's role in a channel the user owns.
constexpr int kOwnerRole = 5;

}  // namespace BUDDY_
