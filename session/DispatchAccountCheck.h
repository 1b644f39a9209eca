#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CClient;
class CProtocolParser;

namespace BUDDY_ {
class CBuddy;
}

// Whether a supernode's reply speaks for the network, and which account does: the sender it names must be the
// network's dispatch account, whose signature verifies with the key the network holds for it; over TLS the
// connection itself vouches for the supernode and no signature is needed. When the server configuration pins the
// dispatch account, no other account passes, over TLS either. The first account that passes becomes the
// controller's dispatch account; a later reply over a plain connection that names another one is refused rather
// than replacing it. Called on the network job runner's thread.
class DispatchAccountCheck {
public:
    explicit DispatchAccountCheck(CClient* client);

    // The done envelope in `parser`; `sf` is the reply's "sf", handed to the controller with the account.
    bool Check(CProtocolParser& parser, bool tls, std::uint32_t sf) const;

private:
    // The controller's account names the sender, and its own key vouches for the reply.
    bool IsVouchedByKnownAccount(const std::shared_ptr<BUDDY_::CBuddy>& account, const std::string& sender,
                                 CProtocolParser& parser, bool tls) const;
    // The sender's key as the network holds it vouches for the reply; the sender becomes the dispatch account.
    bool LearnAccount(const std::shared_ptr<BUDDY_::CBuddy>& current, CProtocolParser& parser, bool tls,
                      std::uint32_t sf) const;

    CClient* const m_client;
};
