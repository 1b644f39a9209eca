/*
 * Carries one request to one location: Connect opens a UDP connection, Send addresses and
 * enciphers the envelope, and OnReply or OnFinished records the result. The result lives in two
 * flags that the owner reads through HasSucceeded, HasFailed and IsEnded. Send picks the
 * recipient's key before anything goes out and gives up when a required key is missing. OnReply
 * checks who signed the reply before it reads the status, so an unverified "success" never counts.
 */
#include "commands/CNetworkSendContentAttempt.h"

#include <json/value.h>

#include "client/CClient.h"
#include "commands/CommandEnvelope.h"
#include "contacts/CBuddy.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/SignallingReply.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/CPublicKeyQuery.h"
#include "session/CommandLogText.h"
#include "session/EnvelopeBytes.h"
#include "session/SenderCheck.h"

// The format strings must match the arguments of the log calls that use them: one string for a
// parse failure, two for a refusal, and a number plus two strings for a failed exchange.
const CNetworkSendContentAttempt::Family CNetworkSendContentAttempt::kContent{
    L"NetworkSendContentAttempt", 30000, true, L"NSC: failed to parse responce from %s", L"NSC: %s returned error %s",
    L"NSC failure %d: %s[%s]"};

CNetworkSendContentAttempt::CNetworkSendContentAttempt(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                                       std::string body, std::string sendId,
                                                       const CNetworkLocation& location, bool viaAlternate,
                                                       std::vector<std::uint8_t> contentKey)
    : CNetworkSendContentAttempt(kContent, client, std::move(recipient), std::move(body), std::move(sendId), location,
                                 viaAlternate, std::move(contentKey)) {}

// The family is kept by reference, so it must outlive the attempt, as the static kContent does.
CNetworkSendContentAttempt::CNetworkSendContentAttempt(const Family& family, CClient* client,
                                                       std::shared_ptr<BUDDY_::CItem> recipient, std::string body,
                                                       std::string sendId, const CNetworkLocation& location,
                                                       bool viaAlternate, std::vector<std::uint8_t> contentKey)
    : CAsyncNetworkMessage(client, family.logName, family.timeoutMs),
      m_family(family),
      m_client(client),
      m_recipient(std::move(recipient)),
      m_body(std::move(body)),
      m_sendId(std::move(sendId)),
      m_location(location),
      m_viaAlternate(viaAlternate),
      m_contentKey(std::move(contentKey)) {}

CNetworkSendContentAttempt::~CNetworkSendContentAttempt() = default;

ConnectionResult CNetworkSendContentAttempt::Connect() {
    // The connection is made once and reused if Connect is called again.
    if (!m_connection) {
        m_connection = std::make_shared<CUdpConnectionWin32>(m_client, m_client->GetSocketDispatcher());
    }
    const ConnectionResult result = m_connection->Connect(&m_location);
    if (result == ConnectionResult::Success) {
        // The engine gets the connection only after a successful connect; any other result is
        // returned as it is.
        SetConnection(m_connection);
        if (m_recipient && m_recipient->IsMultiUser()) {
            m_connection->SetName(m_sendId);
        }
    }
    return result;
}

void CNetworkSendContentAttempt::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRoutedRequest(writer, m_client, *connection);
    // The limit itself stays uncompressed: a body of 1024 bytes goes as it is, one of 1025 is
    // compressed if the family allows it.
    writer.SetCompress(m_family.compress && m_body.size() > kCompressAbove);
    bool needed = false;
    // Three outcomes: a key enciphers the envelope, no key with `needed` set stops the send, and
    // no key with `needed` clear lets it go on without one.
    if (auto key = EncipheringKey(needed)) {
        writer.SetEncryptionKey(std::move(key));
    } else if (needed) {
        // Content never travels in the clear where the recipient expects it enciphered.
        LogToClient(m_client, kLogError, L"%s: no public key for %s, not sent [%s]", GetName(), RecipientName(),
                    session::LocationLogText(m_location));
        GiveUp();
        return;
    }
    // The content key is set independently of the recipient's key, so a request may carry either,
    // both or neither.
    if (!m_contentKey.empty()) {
        writer.SetContentKey(m_contentKey);
    }
    if (!commands::SendRequest(*connection, writer, m_body)) {
        LogToClient(m_client, kLogError, L"Cant send cmd '%s'", session::RequestLogText(m_body));
        GiveUp();
    }
}

void CNetworkSendContentAttempt::GiveUp() {
    Abandon();
    // Set here directly, so that IsEnded() holds as soon as Send returns and the owner need not
    // wait for the deadline.
    m_failed = true;
}

std::shared_ptr<Crypt::CRsa> CNetworkSendContentAttempt::EncipheringKey(bool& needed) const {
    // On this route a key is required whatever the recipient's type or protocol version, and it is
    // looked up by name rather than taken from the contact.
    if (m_viaAlternate) {
        needed = true;
        return CPublicKeyQuery(m_client).GetByUserName(WideToUtf8(RecipientName()), m_client->GetNetworkName());
    }
    // The cast gives null for a missing recipient or one that is not a CBuddy, and then no key is
    // needed. A buddy of version 0 needs none either; one of version 1 does, and if its key cannot
    // be found `needed` stays true with a null result, which makes Send give up.
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(m_recipient.get());
    needed = buddy && buddy->GetProtocolVersion() > 0;
    return needed ? SenderCheck(m_client).PublicKeyOf(m_recipient) : nullptr;
}

void CNetworkSendContentAttempt::OnReply(CProtocolParser& parser) {
    Json::Value reply;
    if (ParseBuffer(m_client, parser, reply) != 0) {
        LogToClient(m_client, kLogError, m_family.parseFailure, RecipientName());
        m_failed = true;
        return;
    }
    // Only the recipient (or the dispatch account) may say that the content arrived.
    if (!SenderCheck(m_client).CheckReply(m_recipient, session::PacketOf(parser, false))) {
        // A reply that fails the check ends the attempt as failed; its status is not looked at.
        LogToClient(m_client, kLogError, L"%s: reply from %s not verified for %s", GetName(),
                    Utf8ToWide(parser.GetUserName()), RecipientName());
        m_failed = true;
        return;
    }
    const MESSAGING::SignallingReply read = MESSAGING::ReadSignallingReply(reply);
    if (read.accepted) {
        m_succeeded = true;
        return;
    }
    LogToClient(m_client, kLogError, m_family.refusal, RecipientName(), Utf8ToWide(read.error));
    m_failed = true;
}

void CNetworkSendContentAttempt::OnFinished(ConnectionResult kind) {
    // Only the log line depends on the family; the attempt fails either way.
    if (m_family.failure) {
        LogToClient(m_client, kLogError, m_family.failure, static_cast<int>(kind), RecipientName(),
                    session::LocationLogText(m_location));
    }
    m_failed = true;
}

std::wstring CNetworkSendContentAttempt::RecipientName() const {
    // A missing recipient yields an empty name, so the log calls can use it without a check.
    return m_recipient ? m_recipient->GetName() : std::wstring();
}
