#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/SharedBytes.h"
#include "session/CNetworkTarget.h"
#include "session/SenderCheck.h"

class CClient;
class CDispatcher;

// What the voice signalling jobs share: the message they speak of, the supernode link through which each command
// goes to a recipient's location in a signed envelope of its own, and the road of one location entry from sending
// to a whole reply that the recipient signed. The job judges the reply and words the failure lines. Used on the
// job runner's thread; the link's receiving thread reaches the entries' connections, which guard themselves.
class CMessageCommonBase {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    static constexpr std::uint32_t kReadTimeoutMs = 20000;

    // Why a location entry failed before its reply was judged.
    enum class Failure { InvalidLocation, ConnectError, SendError, SendFailed, ReadError, ReadFailed };

    CMessageCommonBase(CClient* client, std::shared_ptr<CDispatcher> dispatcher, std::string messageId, bool connect);
    virtual ~CMessageCommonBase() = default;

protected:
    // The recipient's reliable address when it may stand alone, else all its locations (ordered when the server
    // keeps the history); state 3 with them as entries, or state 0 without any.
    bool PrepareTarget(CNetworkTarget& target);
    // State 3: sends `body` on a new connection to the entry's location; state 4, or 0 on a failure.
    void SendToLocation(const Item& recipient, DirectCandidate& entry, const std::string& body);
    // State 4: once the send completed, starts reading the reply; state 6, or 0 on a failure.
    void CheckSent(const Item& recipient, DirectCandidate& entry);
    // State 6: takes what arrived. True once the reply's envelope is whole or broken (`IsWholeReply` tells which);
    // a failed read fails the entry and answers false.
    bool TakeReply(const Item& recipient, DirectCandidate& entry);
    static bool IsWholeReply(const DirectCandidate& entry);
    // The body of a whole reply when it is a JSON envelope that `recipient` signed and its body a JSON object;
    // false otherwise, with "reply not verified" in `error` for a reply signed by anybody else.
    bool OpenReply(const Item& recipient, const DirectCandidate& entry, Json::Value& reply, std::string& error);

    virtual void LogFailure(const Item& recipient, const DirectCandidate& entry, Failure failure) = 0;
    // Milliseconds since the job was made.
    int ElapsedMs() const;
    CClient* Client() const { return m_client; }

    std::string m_messageId;
    const bool m_connect;

private:
    void Fail(const Item& recipient, DirectCandidate& entry, Failure failure);
    SharedBytes BuildRequest(DirectCandidate& entry, const std::string& body);
    void Absorb(DirectCandidate& entry);

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const SenderCheck m_senderCheck;
    const std::uint64_t m_startTick;
    const bool m_serverHistory;
};
