#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/CNetworkSubscribeBase.h"

namespace BUDDY_ {
class CChannel;
class CItem;
}  // namespace BUDDY_

// Subscribes the session to a user, a channel or a set of items at the current supernode. A channel being joined is
// shown connecting (code 6) while its status is 0; a channel with a secured password is subscribed with it, so that
// request goes out only enciphered for the dispatch account where its connection does not run TLS.
class CNetworkSubscribe : public CNetworkSubscribeBase {
public:
    // The lists a user is subscribed on: the user's contacts, those awaiting authorisation, those declined.
    enum ListKind { kUsers = 0, kAwaitingAuth = 1, kDecline = 2 };

    CNetworkSubscribe(CClient* client, const std::wstring& userName, ListKind list,
                      std::unique_ptr<IConsequence> callback = nullptr);
    CNetworkSubscribe(CClient* client, const std::shared_ptr<BUDDY_::CChannel>& channel,
                      std::unique_ptr<IConsequence> callback = nullptr);
    // One request per part of the users and connected channels among `items`.
    CNetworkSubscribe(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                      std::unique_ptr<IConsequence> callback = nullptr);

protected:
    bool PrepareEnvelope(CPacketWriter& writer) override;

private:
    bool m_withPassword = false;
};
