/*
 * Builds a record from one JSON object, starting from the defaults so that an absent member leaves
 * a usable value.
 */
#include "contacts/CPremiumChannelSubscription.h"

#include "contacts/JsonValues.h"
#include "foundation/JsonRead.h"

CPremiumChannelSubscription CPremiumChannelSubscription::ReadJson(const Json::Value& object) {
    CPremiumChannelSubscription record;
    record.channel = BUDDY_::WideText(BUDDY_::MemberOf(object, "channel"));
    // A failed read leaves the default 0; a real number such as 1700000000.9 is stored as
    // 1700000000.
    BUDDY_::ReadTruncatedInt64(BUDDY_::MemberOf(object, "subscription_expiration"), record.expiration);
    record.warningShown = JsonReadBool(BUDDY_::MemberOf(object, "WarningShown"), false);
    return record;
}
