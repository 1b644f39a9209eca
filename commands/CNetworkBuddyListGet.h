#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkBuddyListGetArgs.h"
#include "commands/CNetworkLSCommand.h"

class CNetworkLocation;

namespace commands {
struct ListReply;
}

// Fetches the contact list from a load server with "get_buddy_list" and the hash of the list the client holds.
// The whole exchange runs inside one step, blocking the runner's thread. Finishes with 0 and an empty result text
// for "up to date" (any letter case), 0 with the reply's body text as it came when it carries a "contact_list"
// array, 7 for any other reply or none, 8 without a connection or the send, so that its poster tries the next load
// server for 7 and 8; a read that the connection broke off is tried once more on a new connection, and finishes
// with 1 when that breaks off too.
//
// Made by its poster; stepped on the network job runner's thread, where the callback reads the result text.
class CNetworkBuddyListGet : public LoadServerCommand<CNetworkBuddyListGet, CNetworkBuddyListGetArgs> {
public:
    // `callback` may be null.
    CNetworkBuddyListGet(const CNetworkBuddyListGetArgs& args, std::unique_ptr<IConsequence> callback);

    void Step() override;

    const std::string& GetBody() const { return m_body; }
    // The fetched list; empty while none came, and for a list that is up to date.
    const std::string& GetResultText() const { return m_result; }

private:
    int Run();
    int ReadReply(commands::ListReply& reply);

    const std::string m_body;
    std::string m_result;
};
