#pragma once

#include <memory>
#include <string>
#include <utility>

#include "commands/CNetworkMessageArgs.h"

// The arguments of a contact-list store: the list text as the contact list writes it, a copy made before posting
// and shared by every attempt, so that the list may change meanwhile.
class CNetworkBuddyListSendArgs : public CNetworkMessageArgs {
public:
    CNetworkBuddyListSendArgs(CClient* client, std::shared_ptr<const std::string> list)
        : CNetworkMessageArgs(client), m_list(std::move(list)) {}

    const std::shared_ptr<const std::string>& GetList() const { return m_list; }

private:
    std::shared_ptr<const std::string> m_list;
};
