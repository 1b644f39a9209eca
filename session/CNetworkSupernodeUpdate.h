#pragma once

#include "session/CNetworkLocationSendInt.h"
#include "session/CReconnectManager.h"

// The update of the client's locations at its supernode while signed in. While it lives, the controller's reconnect
// manager holds back reconnect requests; the manager lives as long as the controller.
class CNetworkSupernodeUpdate : public CNetworkLocationSendInt {
public:
    CNetworkSupernodeUpdate(CClient* client, std::shared_ptr<CDispatcher> dispatcher, CReconnectManager& reconnect,
                            bool notify, bool sparePipe)
        : CNetworkLocationSendInt(client, std::move(dispatcher), SupernodeJobKind::Update, true, notify, sparePipe),
          m_reconnect(reconnect) {
        m_reconnect.BeginSnUpdate();
    }
    ~CNetworkSupernodeUpdate() override { m_reconnect.EndSnUpdateScope(); }
    CNetworkSupernodeUpdate(const CNetworkSupernodeUpdate&) = delete;
    CNetworkSupernodeUpdate& operator=(const CNetworkSupernodeUpdate&) = delete;

private:
    CReconnectManager& m_reconnect;
};
