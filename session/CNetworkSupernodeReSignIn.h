#pragma once

#include "client/CClient.h"
#include "session/CNetworkLocationSendInt.h"

// The subscription again after the supernode link was lost; the controller's location update starts afresh after it.
class CNetworkSupernodeReSignIn : public CNetworkLocationSendInt {
public:
    CNetworkSupernodeReSignIn(CClient* client, std::shared_ptr<CDispatcher> dispatcher)
        : CNetworkLocationSendInt(client, std::move(dispatcher), SupernodeJobKind::ReSignIn, true, true, false),
          m_client(client) {}

    void Run() override {
        CNetworkLocationSendInt::Run();
        m_client->ResetLocationUpdate();
    }

private:
    CClient* const m_client;
};
