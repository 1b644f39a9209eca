#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkBuddyListSendArgs.h"
#include "commands/CNetworkLSCommand.h"

// Stores the contact list at a load server with "set_buddy_list", the list text escaped as one string. The whole
// exchange runs inside one step, blocking the runner's thread: after the connect the server's key is fetched, which
// enciphers the body whenever TLS is not permitted. Finishes with 0 for "success" (any letter case), 7 for any other
// reply or none, 8 without the connection, the key or the send, so that its poster tries the next load server for
// 7 and 8. Every failure is logged.
//
// Made by its poster; stepped on the network job runner's thread.
class CNetworkBuddyListSend : public LoadServerCommand<CNetworkBuddyListSend, CNetworkBuddyListSendArgs> {
public:
    // `callback` may be null.
    CNetworkBuddyListSend(const CNetworkBuddyListSendArgs& args, std::unique_ptr<IConsequence> callback);

    void Step() override;

    const std::string& GetBody() const { return m_body; }

private:
    int Run();
    int ReadVerdict(const Json::Value& reply);

    const std::string m_body;
};
