#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contacts/ChannelUserData.h"

// The subscribers of a channel as the channel's location reports them, in one or more reply packets: every entry
// that came, those listed (the user's own name and empty names are counted, not listed) and the number of users they
// stand for, a linked entry standing for as many as its "u" says. Used by one job on one thread.
class SubscriberList {
public:
    // `ownName` is the signed-in user's name, which is compared without letter case.
    explicit SubscriberList(std::wstring ownName);

    // Takes one packet's reply; true once the entries received reach the number of users online announced so far.
    bool Read(const Json::Value& reply);

    const std::vector<BUDDY_::ChannelUserData>& GetUsers() const { return m_users; }
    // The users the entries stand for; may be 0 or less when linked entries stand for none.
    std::int64_t GetCountedUsers() const { return m_counted; }

private:
    void ReadEntry(const Json::Value& entry);

    const std::wstring m_ownName;
    std::vector<BUDDY_::ChannelUserData> m_users;
    std::int64_t m_announced = 0;
    std::int64_t m_received = 0;
    std::int64_t m_counted = 0;
};
