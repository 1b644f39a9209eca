#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkSubscribeBase2.h"

// Removes a contact, or a channel, from the user's contact list at the supernode.
class CNetworkRemoveContact : public CNetworkSubscribeBase2 {
public:
    // `callback` may be null.
    CNetworkRemoveContact(CClient* client, bool channel, const std::wstring& name,
                          std::unique_ptr<IConsequence> callback = nullptr);
};
