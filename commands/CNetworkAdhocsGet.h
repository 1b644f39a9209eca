#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkLSCommand.h"
#include "commands/CNetworkMessageArgs.h"

// Fetches the ad-hoc conversations the user belongs to from a load server ("get_conversation_list") and replaces
// the container's content with them. The whole exchange runs inside one step, blocking the runner's thread.
// Finishes with 0 for a reply with "conversations" and "cts", 7 for any other reply or none, 8 without a connection
// or the send, so that its poster tries the next load server for 7 and 8, and 1 when the connection broke off while
// the reply was read. Nothing changes on a failure.
//
// Made by its poster; stepped on the network job runner's thread.
class CNetworkAdhocsGet : public LoadServerCommand<CNetworkAdhocsGet, CNetworkMessageArgs> {
public:
    // `callback` may be null.
    CNetworkAdhocsGet(const CNetworkMessageArgs& args, std::unique_ptr<IConsequence> callback);

    void Step() override;

    static constexpr const char* kBody = R"({"command":"get_conversation_list","platform":"desktop"})";

private:
    int Run();
};
