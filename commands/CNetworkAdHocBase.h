#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkSubscribeBase2.h"

namespace BUDDY_ {
class CAdHocList;
class CItem;
}  // namespace BUDDY_

// The frame of the ad-hoc conversation commands sent to the current supernode (log name "NetworkAdHoc"): a refusal
// logs "CNetworkAdHocCreate failure: err msg %s" whatever the command. Off TLS (a request over the supernode link
// is never TLS) the body is enciphered for the network's dispatch account; without that account or a key for it the
// request finishes with 7 and sends nothing, since the conversation's members and names are the user's.
//
// Made on any thread; stepped and finished on the network job runner's thread, where the success steps run.
class CNetworkAdHocBase : public CNetworkSubscribeBase2 {
protected:
    CNetworkAdHocBase(CClient* client, std::string body, std::unique_ptr<IConsequence> callback);

    // The container of the conversations; null without a contact list.
    BUDDY_::CAdHocList* Conversations() const;

    // The names of `users` as the array of a body.
    static std::string UserArray(const std::vector<std::shared_ptr<BUDDY_::CItem>>& users);

private:
    int PrepareEnvelope(CPacketWriter& writer, CConnection& connection) override;
};
