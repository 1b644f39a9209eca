#pragma once

#include <string>
#include <utility>

#include "commands/CNetworkMessageArgs.h"

// The arguments of a contact-list fetch: the hash (UTF-8) of the list the client holds.
class CNetworkBuddyListGetArgs : public CNetworkMessageArgs {
public:
    CNetworkBuddyListGetArgs(CClient* client, std::string listHash)
        : CNetworkMessageArgs(client), m_listHash(std::move(listHash)) {}

    const std::string& GetListHash() const { return m_listHash; }

private:
    std::string m_listHash;
};
