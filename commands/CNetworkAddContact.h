#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkSubscribeBase2.h"

// Adds a contact, or a channel, to the user's contact list at the supernode; the service's echo of the change is
// what the contact list follows.
class CNetworkAddContact : public CNetworkSubscribeBase2 {
public:
    // A contact, with the invitation text sent along (may be empty).
    static std::shared_ptr<CNetworkAddContact> ForContact(CClient* client, const std::wstring& name,
                                                          const std::wstring& invitation,
                                                          std::unique_ptr<IConsequence> callback = nullptr);
    // A channel, with its password hash (may be empty).
    static std::shared_ptr<CNetworkAddContact> ForChannel(CClient* client, const std::wstring& name,
                                                          const std::string& passwordHash,
                                                          std::unique_ptr<IConsequence> callback = nullptr);

private:
    CNetworkAddContact(CClient* client, std::string body, std::unique_ptr<IConsequence> callback);
};
