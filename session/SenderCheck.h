#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CClient;
class CPacketInfo;
class CProtocolParser;

namespace BUDDY_ {
class CBuddy;
class CItem;
}  // namespace BUDDY_

namespace Crypt {
class CRsa;
}

// Whether an envelope comes from whom it names, checked the one way the client trusts a sender: its signature
// verifies with the public key cached on the sender's item, else, for a single contact, with the sender's key
// fetched once by name from the service and stored on the item. Channels, conversations and groups sign with keys
// the contact list gives them; none is fetched for them. Any thread; the item's lock guards its key.
class SenderCheck {
public:
    explicit SenderCheck(CClient* client);

    // The signature of `packet` verifies for `item`, the sender it names.
    bool CheckSignature(const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const;
    // A reply to what was sent to `target` counts: it names the target (a channel's reply carries "c", a contact's
    // does not) or the dispatch account, and its signature verifies for the one it names.
    bool CheckReply(const std::shared_ptr<BUDDY_::CItem>& target, const CPacketInfo& packet) const;
    // A supernode's reply to a session request speaks for the network: it names the network's dispatch account and
    // verifies with the key the network holds for it (`network` is the reply's "nw"); over TLS the connection itself
    // vouches for the supernode and no signature is needed. When the server configuration pins the dispatch account,
    // no other account passes, over TLS either. The first account that passes becomes the controller's dispatch
    // account, with the reply's "sf"; a later reply over a plain connection naming another one is refused rather than
    // replacing it.
    bool CheckSupernodeReply(const CPacketInfo& packet, const std::string& network, std::uint32_t sf) const;
    // A reply to a session request counts only from the controller's dispatch account: over TLS, or signed with the
    // key the client holds for that account. Nothing is learnt from it.
    bool CheckDispatchReply(const CPacketInfo& packet) const;
    // The key that enciphers for `item`: the cached one, else for a single contact the one fetched by its name and
    // stored; empty when there is none.
    std::shared_ptr<Crypt::CRsa> PublicKeyOf(const std::shared_ptr<BUDDY_::CItem>& item) const;

private:
    // The controller's account names the sender, and its own key vouches for the reply.
    static bool IsVouchedByKnownAccount(const std::shared_ptr<BUDDY_::CItem>& account, const CPacketInfo& packet);
    // The sender's key as the network holds it vouches for the reply; the sender becomes the dispatch account.
    bool LearnDispatchAccount(bool known, const CPacketInfo& packet, const std::string& network,
                              std::uint32_t sf) const;
    // Fetches the key of `name` for `item` and stores it there; logs when there is none.
    std::shared_ptr<Crypt::CRsa> FetchKey(BUDDY_::CItem& item, const std::wstring& name) const;

    CClient* const m_client;
};

namespace session {

// The facts of a reply envelope that the checks read; `tls` tells whether it came over a TLS connection.
CPacketInfo PacketOf(const CProtocolParser& parser, bool tls);

}  // namespace session
