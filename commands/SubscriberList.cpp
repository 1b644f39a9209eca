/*
 * Adds up a channel's subscriber replies packet by packet. Read takes the announced total and
 * passes each entry to ReadEntry, which keeps two tallies: entries received, which decide when the
 * list is complete, and users counted, where a linked entry weighs as much as its "u".
 */
#include "commands/SubscriberList.h"

#include "foundation/JsonRead.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/JsonNumber.h"

SubscriberList::SubscriberList(std::wstring ownName) : m_ownName(std::move(ownName)) {}

bool SubscriberList::Read(const Json::Value& reply) {
    if (!reply.isObject()) {
        // Before any total is announced this is 0 >= 0, which is true.
        return m_received >= m_announced;
    }
    // A number of any kind, held inside the int range: jsoncpp's own conversion throws beyond it.
    if (const Json::Value& online = reply["users_online"]; online.isNumeric()) {
        m_announced = session::ClampedInt(online);
    }
    if (const Json::Value& entries = reply["subscribers"]; entries.isArray()) {
        for (const Json::Value& entry : entries) {
            ReadEntry(entry);
        }
    }
    return m_received >= m_announced;
}

void SubscriberList::ReadEntry(const Json::Value& entry) {
    if (!entry.isObject()) {
        return;
    }
    ++m_received;
    ++m_counted;
    const Json::Value& nameValue = entry["n"];
    const std::wstring name = nameValue.isString() ? Utf8ToWide(nameValue.asString()) : std::wstring();
    if (name.empty() || IsEqualNoCase(name, m_ownName)) {
        return;
    }
    const Json::Value& link = entry["c"];
    const Json::Value& users = entry["u"];
    if (!link.isString() || !foundation::IsJsonInteger(users)) {
        m_users.emplace_back(name);
        return;
    }
    const int count = session::ClampedInt(users);
    // The entry was counted as one above, so "u" 5 adds 4 more, and "u" 0 takes the one back and
    // lists nothing.
    m_counted += count - 1;
    if (count != 0) {
        m_users.emplace_back(name, link.asString(), count);
    }
}
