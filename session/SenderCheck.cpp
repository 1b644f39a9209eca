/*
 * Decides whether a reply comes from the sender it names. PacketOf gathers the facts of a parsed
 * envelope, and the reply checks match the name before they look at a key or a signature. A
 * contact's key is taken from its item or, through FetchKey, from the client, and then stays on
 * the item. CheckSupernodeReply is the check that can set the client's dispatch account;
 * CheckReply and CheckDispatchReply only read it.
 */
#include "session/SenderCheck.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "net/CProtocolParser.h"
#include "net/CServers.h"

namespace {

// A single contact has a key of its own that the service gives by name.
bool HasFetchableKey(const BUDDY_::CItem& item) {
    return !item.IsMultiUser() && !item.IsGroup();
}

// An item that is not a CBuddy fails the cast and counts as having no key.
std::shared_ptr<Crypt::CRsa> CachedKey(const BUDDY_::CItem& item) {
    const auto* holder = dynamic_cast<const BUDDY_::CBuddy*>(&item);
    return holder ? holder->GetPublicKey() : nullptr;
}

// Answers false after logging, so that a caller can refuse in one statement.
bool RefuseSupernodeReply(CClient* client, const std::string& sender, const std::wstring& account) {
    LogToClient(client, kLogError, L"SN reply from %s refused: the dispatch account is %s", Utf8ToWide(sender),
                account);
    return false;
}

}  // namespace

SenderCheck::SenderCheck(CClient* client) : m_client(client) {}

bool SenderCheck::CheckSignature(const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const {
    if (!item) {
        return false;
    }
    // A cached key that does not verify is not the last word: for a single contact the key is
    // fetched again, so a changed key can still pass.
    if (const auto cached = CachedKey(*item); cached && packet.VerifySignature(cached.get())) {
        return true;
    }
    if (!HasFetchableKey(*item)) {
        return false;
    }
    const auto fetched = FetchKey(*item, TrimSpaces(Utf8ToWide(packet.senderName)));
    return fetched && packet.VerifySignature(fetched.get());
}

bool SenderCheck::CheckReply(const std::shared_ptr<BUDDY_::CItem>& target, const CPacketInfo& packet) const {
    const std::wstring sender = TrimSpaces(Utf8ToWide(packet.senderName));
    if (sender.empty()) {
        return false;
    }
    // The dispatch account is tried first, so its reply needs no target and packet.c is not
    // compared. Once the name matches, a bad signature is final and the target is not tried.
    if (const auto dispatch = m_client ? m_client->GetDispatchAccount() : nullptr;
        dispatch && dispatch->HasName(sender)) {
        return CheckSignature(dispatch, packet);
    }
    // The name and packet.c must fit the target before a signature is checked, so a mismatch costs
    // no key fetch.
    return target && target->HasName(sender) && packet.c == target->IsMultiUser() && CheckSignature(target, packet);
}

bool SenderCheck::CheckSupernodeReply(const CPacketInfo& packet, const std::string& network, std::uint32_t sf) const {
    const std::string& sender = packet.senderName;
    const std::string pinned = m_client->GetServers()->GetDispatchAccountName();
    // Tested before the known account and before TLS, so neither can get round a pinned name.
    if (!pinned.empty() && !IsEqualNoCaseA(sender, pinned)) {
        return RefuseSupernodeReply(m_client, sender, Utf8ToWide(pinned));
    }
    const auto current = m_client->GetDispatchAccount();
    // Comes before learning, so a reply from the known account causes no key lookup and leaves the
    // account in place.
    if (IsVouchedByKnownAccount(current, packet)) {
        LogToClient(m_client, kLogInfo, L"reuse SN contact %s", Utf8ToWide(sender));
        return true;
    }
    // With "a" as the current account, a plain reply from "b" ends here, while over TLS it goes on
    // to LearnDispatchAccount. A plain reply from "a" that the cached key did not vouch for also
    // goes on, to be checked with the network's key.
    if (current && !packet.tls && !current->HasName(Utf8ToWide(sender))) {
        return RefuseSupernodeReply(m_client, sender, current->GetName());
    }
    return LearnDispatchAccount(current != nullptr, packet, network, sf);
}

bool SenderCheck::CheckDispatchReply(const CPacketInfo& packet) const {
    return IsVouchedByKnownAccount(m_client->GetDispatchAccount(), packet);
}

bool SenderCheck::IsVouchedByKnownAccount(const std::shared_ptr<BUDDY_::CItem>& account, const CPacketInfo& packet) {
    if (!account || !account->HasName(Utf8ToWide(packet.senderName))) {
        return false;
    }
    const auto key = CachedKey(*account);
    // A key must be held even over TLS, where its signature is not checked; without one this
    // answers false.
    return key && (packet.tls || packet.VerifySignature(key.get()));
}

bool SenderCheck::LearnDispatchAccount(bool known, const CPacketInfo& packet, const std::string& network,
                                       std::uint32_t sf) const {
    // The account is prepared first and handed to the client only after the check below, so a
    // failed reply leaves the client's dispatch account as it was.
    auto account = m_client->GetBuddyList()->NewBuddy(Utf8ToWide(packet.senderName));
    const auto key = m_client->GetNetworkPublicKey(network, packet.senderName);
    account->SetPublicKey(key);
    // On a plain connection a missing key fails just like a wrong signature.
    if (!packet.tls && !(key && packet.VerifySignature(key.get()))) {
        return false;
    }
    if (!known) {
        LogToClient(m_client, kLogInfo, L"SN dispatch account is %s", Utf8ToWide(packet.senderName));
    }
    m_client->SetDispatchAccount(account, static_cast<int>(sf));
    return true;
}

std::shared_ptr<Crypt::CRsa> SenderCheck::PublicKeyOf(const std::shared_ptr<BUDDY_::CItem>& item) const {
    if (!item) {
        return nullptr;
    }
    if (auto cached = CachedKey(*item)) {
        return cached;
    }
    return HasFetchableKey(*item) ? FetchKey(*item, item->GetName()) : nullptr;
}

std::shared_ptr<Crypt::CRsa> SenderCheck::FetchKey(BUDDY_::CItem& item, const std::wstring& name) const {
    auto* holder = dynamic_cast<BUDDY_::CBuddy*>(&item);
    auto key = holder && m_client ? m_client->GetPublicKey(WideToUtf8(name)) : nullptr;
    if (!key) {
        LogToClient(m_client, kLogError, L"Can't get public key for %s", name);
        return nullptr;
    }
    // A key was asked for only when the cast succeeded, so holder is not null here.
    holder->SetPublicKey(key);
    return key;
}

CPacketInfo session::PacketOf(const CProtocolParser& parser, bool tls) {
    CPacketInfo packet;
    packet.senderName = parser.GetUserName();
    packet.signature = std::string(parser.GetSign());
    packet.bodyDigest = parser.GetBodyDigest();
    packet.c = parser.GetC();
    packet.tls = tls;
    return packet;
}
