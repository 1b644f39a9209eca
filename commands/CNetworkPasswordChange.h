#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CNetworkLSCommand.h"
#include "commands/CNetworkPasswordChangeArgs.h"

// Replaces the user's password at the service with "setpass", proving knowledge of the current one by the MD5 of
// both hashes and the time stamp "ts" (seconds since 1970 on the server's clock, in 64 bits). The whole exchange runs
// inside one step, blocking the runner's thread: the server's key, fetched first, enciphers the body whenever TLS is
// not permitted. Finishes with 0 for "success", 2 for the error "invalid username", 1 for any other refusal, 14
// without a usable reply and 15 without the key, a connection or the send, so that its poster tries the next load
// server for 14 and 15.
//
// Made by its poster; stepped on the network job runner's thread.
class CNetworkPasswordChange : public LoadServerCommand<CNetworkPasswordChange, CNetworkPasswordChangeArgs> {
public:
    // `callback` may be null.
    CNetworkPasswordChange(const CNetworkPasswordChangeArgs& args, std::unique_ptr<IConsequence> callback);

    void Step() override;

    // The body for the server time `serverSeconds`.
    static std::string BuildBody(const CNetworkPasswordChangeArgs& args, std::int64_t serverSeconds);

private:
    int Run();
    int ReadVerdict(const Json::Value& reply);
};
