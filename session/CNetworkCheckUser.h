#pragma once

#include <memory>
#include <string>

#include "session/CNetworkSubscribeBase.h"

// Asks the current supernode about a user name, after a message to that user was not delivered.
class CNetworkCheckUser : public CNetworkSubscribeBase {
public:
    CNetworkCheckUser(CClient* client, const std::string& userName, std::unique_ptr<IConsequence> callback = nullptr);
};
