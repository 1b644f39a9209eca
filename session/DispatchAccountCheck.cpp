/*
 * Decides in up to three steps whether the sender of a supernode's reply is accepted. Check first
 * compares the sender with the pinned name, then tries the account the client already holds, and
 * last lets LearnAccount verify the sender with the network's key. Only LearnAccount changes the
 * client's dispatch account, and only after its own test has passed.
 */
#include "session/DispatchAccountCheck.h"

#include "app/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CServers.h"

namespace {

bool Refuse(CClient* client, const std::string& sender, const std::wstring& account) {
    LogToClient(client, kLogError, L"SN reply from %s refused: the dispatch account is %s", Utf8ToWide(sender), account);
    return false;
}

}  // namespace

DispatchAccountCheck::DispatchAccountCheck(CClient* client) : m_client(client) {}

bool DispatchAccountCheck::Check(CProtocolParser& parser, bool tls, std::uint32_t sf) const {
    const std::string& sender = parser.GetUserName();
    const std::string pinned = m_client->GetServers()->GetDispatchAccountName();
    // The pin is tested before TLS plays any part, so a TLS connection cannot bypass it.
    if (!pinned.empty() && !IsEqualNoCaseA(sender, pinned)) {
        return Refuse(m_client, sender, Utf8ToWide(pinned));
    }
    // The cast gives null for a missing account and for one that is not a CBuddy; both are then
    // treated as no known account.
    const auto current = std::dynamic_pointer_cast<BUDDY_::CBuddy>(m_client->GetDispatchAccount());
    if (IsVouchedByKnownAccount(current, sender, parser, tls)) {
        LogToClient(m_client, kLogInfo, L"reuse SN contact %s", Utf8ToWide(sender));
        return true;
    }
    // Two cases with a known account still go on to LearnAccount: another sender over TLS, and the
    // same sender whose held key did not vouch for the reply. The second lets a key that has
    // changed on the network be picked up.
    if (current && !tls && !IsEqualNoCaseA(WideToUtf8(current->GetName()), sender)) {
        return Refuse(m_client, sender, current->GetName());
    }
    return LearnAccount(current, parser, tls, sf);
}

bool DispatchAccountCheck::IsVouchedByKnownAccount(const std::shared_ptr<BUDDY_::CBuddy>& account,
                                                   const std::string& sender, CProtocolParser& parser,
                                                   bool tls) const {
    if (!account || !IsEqualNoCaseA(WideToUtf8(account->GetName()), sender)) {
        return false;
    }
    // A key must be held even over TLS; without one the reply goes through LearnAccount again.
    const auto key = account->GetPublicKey();
    return key && (tls || parser.VerifySignature(key.get()));
}

bool DispatchAccountCheck::LearnAccount(const std::shared_ptr<BUDDY_::CBuddy>& current, CProtocolParser& parser,
                                        bool tls, std::uint32_t sf) const {
    const std::string& sender = parser.GetUserName();
    // The new account stays local until the test below has passed, so a failed signature leaves
    // the client's dispatch account untouched.
    auto account = m_client->GetBuddyList()->NewBuddy(Utf8ToWide(sender));
    const auto key = m_client->GetNetworkPublicKey(parser.GetNetwork(), sender);
    account->SetPublicKey(key);
    // Over TLS the account is accepted even when the network gave no key for it.
    if (!tls && !(key && parser.VerifySignature(key.get()))) {
        return false;
    }
    if (!current) {
        LogToClient(m_client, kLogInfo, L"SN dispatch account is %s", Utf8ToWide(sender));
    }
    m_client->SetDispatchAccount(account, static_cast<int>(sf));
    return true;
}
