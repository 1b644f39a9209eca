#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkLocation.h"

class CUdpConnectionWin32;

namespace BUDDY_ {
class CItem;
}

namespace Crypt {
class CRsa;
}

// One request of a content send: the body to one location of the recipient, through the supernode link's UDP
// socket (a TCP copy of a location goes through its pipe), signed, and enciphered whenever a key is needed: for the
// recipient's key when its protocol version is above 0, for the key the network holds for the recipient, asked afresh,
// when the send goes through the recipient's primary location. Without that key the request fails rather than go in the
// clear. It ends succeeded on a reply signed by the recipient whose "status" is "success" in any letter case, and
// failed on any other reply, a failure of the exchange or its deadline (20000 ms to connect plus the timeout).
//
// Made and polled on the network job runner's thread by the fan-out job that owns it.
class CNetworkSendContentAttempt : public CAsyncNetworkMessage {
public:
    // What the content and the alert families say and do differently.
    struct Family {
        const wchar_t* logName;
        std::uint32_t timeoutMs;
        bool compress;
        // The recipient's name as %s.
        const wchar_t* parseFailure;
        // The recipient's name and the error text.
        const wchar_t* refusal;
        // The failure kind, the recipient's name and the location; null logs nothing of its own.
        const wchar_t* failure;
    };
    // Bodies longer than this travel compressed, where the family compresses.
    static constexpr std::size_t kCompressAbove = 1024;

    // `sendId` becomes the connection's id for a recipient of many; `contentKey` (may be empty) is the key that
    // enciphers the body.
    CNetworkSendContentAttempt(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string body,
                               std::string sendId, const CNetworkLocation& location, bool viaAlternate,
                               std::vector<std::uint8_t> contentKey);
    ~CNetworkSendContentAttempt() override;

    bool HasSucceeded() const { return m_succeeded; }
    bool HasFailed() const { return m_failed; }
    bool IsEnded() const { return m_succeeded || m_failed; }
    const CNetworkLocation& GetLocation() const { return m_location; }

    static const Family kContent;

protected:
    CNetworkSendContentAttempt(const Family& family, CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                               std::string body, std::string sendId, const CNetworkLocation& location,
                               bool viaAlternate, std::vector<std::uint8_t> contentKey);

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    // The key that enciphers the body; empty when none is needed (`needed` clear) or none can be had.
    std::shared_ptr<Crypt::CRsa> EncipheringKey(bool& needed) const;
    std::wstring RecipientName() const;
    // Fails the request unsent.
    void GiveUp();

    const Family& m_family;
    CClient* const m_client;
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::string m_body;
    const std::string m_sendId;
    const CNetworkLocation m_location;
    const bool m_viaAlternate;
    const std::vector<std::uint8_t> m_contentKey;
    std::shared_ptr<CUdpConnectionWin32> m_connection;
    bool m_failed = false;
    bool m_succeeded = false;
};
