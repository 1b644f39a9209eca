#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// When the user's free subscription to a premium channel runs out, as the network's "free_subscriptions" list
// edits give it.
struct CPremiumChannelSubscription {
    // Empty when the object names no channel.
    std::wstring channel;
    // Seconds since 1970; 0 when the object gives none.
    std::int64_t expiration = 0;
    bool warningShown = false;

    // Reads "channel", "subscription_expiration" and "WarningShown"; values of another type read as absent.
    static CPremiumChannelSubscription ReadJson(const Json::Value& object);
};
