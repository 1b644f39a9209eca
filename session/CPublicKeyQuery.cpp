#include "session/CPublicKeyQuery.h"

#include <sys/time.h>

#include "client/CClient.h"
#include "foundation/CSettingsTextWriter.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/EnvelopeBytes.h"

namespace {

constexpr const char* kBareRequest = R"({"command":"get_public_key"})";
constexpr long kReceiveTimeoutSeconds = 10;
constexpr plat::DWORD kReadTimeoutMs = 20000;

// The key of a reply's string "public_key"; empty when there is none or it does not load.
std::shared_ptr<Crypt::CRsa> KeyOf(const Json::Value& reply) {
    if (!reply["public_key"].isString()) {
        return nullptr;
    }
    auto key = std::make_shared<Crypt::CRsa>();
    key->LoadPublicKeyString(reply["public_key"].asString());
    return key;
}

std::wstring ReplyText(const Json::Value& reply) {
    return Utf8ToWide(CSettingsTextWriter::Compact(reply));
}

}  // namespace

CPublicKeyQuery::CPublicKeyQuery(CClient* client)
    : m_client(client), m_cursor(client->GetServers()->GetLoadServerManager(), client->GetLog()) {}

std::string CPublicKeyQuery::BuildRequest(const CNetworkLocation* location, const std::string& userName) {
    std::string body = R"({"command":"get_public_key")";
    if (location && location->IsUsable()) {
        body += R"(, "ip":")" + FormatAddress(location->address, 0, false, true) + '"';
    } else if (!userName.empty()) {
        body += R"(, "username":")" + JsonEscapedString(userName.c_str()) + '"';
    }
    return body + "}";
}

std::shared_ptr<Crypt::CRsa> CPublicKeyQuery::GetByAddress(const CNetworkLocation& location,
                                                           const std::string& network) {
    return Query(BuildRequest(&location, {}), network);
}

std::shared_ptr<Crypt::CRsa> CPublicKeyQuery::GetByUserName(const std::string& userName, const std::string& network) {
    return Query(BuildRequest(nullptr, userName), network);
}

std::shared_ptr<Crypt::CRsa> CPublicKeyQuery::Query(const std::string& body, const std::string& network) {
    m_unanswered = true;
    std::shared_ptr<Crypt::CRsa> key;
    while (!m_cursor.AtEnd()) {
        const CNetworkLocation server = m_cursor.Next();
        bool failed = true;
        key = Exchange(body, network, server, failed);
        m_cursor.ReportResult(server, failed);
        if (key || !m_unanswered) {
            break;
        }
    }
    return key;
}

std::shared_ptr<Crypt::CRsa> CPublicKeyQuery::Exchange(const std::string& body, const std::string& network,
                                                       const CNetworkLocation& server, bool& failed) {
    failed = true;
    CTcpConnectionWin32 connection(m_client, m_client->IsTlsAllowed());
    if (const ConnectionResult result = connection.Connect(&server); result != ConnectionResult::Success) {
        LogToClient(m_client, kLogError, L"Failed to connect to ls %s (%d)",
                    Utf8ToWide(FormatAddress(server.address, 0, false, true)), static_cast<int>(result));
        return nullptr;
    }
    Json::Value reply;
    if (!SendAndRead(body, network, connection, false, reply)) {
        return nullptr;
    }
    m_unanswered = false;
    failed = false;
    if (auto key = KeyOf(reply)) {
        return key;
    }
    if (reply["error"].isString()) {
        LogToClient(m_client, kLogError, L"ls replied get_pk error '%s' on cmd %s",
                    Utf8ToWide(reply["error"].asString()), Utf8ToWide(body));
    } else {
        LogToClient(m_client, kLogError, L"Can't interpret ls get_pk reply '%s'", ReplyText(reply));
    }
    return nullptr;
}

std::shared_ptr<Crypt::CRsa> CPublicKeyQuery::GetKeyOverConnection(CConnection& connection) {
    Json::Value reply;
    if (!SendAndRead(kBareRequest, m_client->GetNetworkName(), connection, true, reply)) {
        return nullptr;
    }
    if (auto key = KeyOf(reply)) {
        return key;
    }
    if (reply["error"].isString()) {
        LogToClient(m_client, kLogError, L"ls replied get_pk error '%s'on cmd %s",
                    Utf8ToWide(reply["error"].asString()), Utf8ToWide(kBareRequest));
    } else {
        LogToClient(m_client, kLogError, L"Can't interpret ls get_pk reply '%s'", ReplyText(reply));
    }
    return nullptr;
}

bool CPublicKeyQuery::SendAndRead(const std::string& body, const std::string& network, CConnection& connection,
                                  bool keepAlive, Json::Value& reply) {
    CPacketWriter writer("json", m_client->GetUsername(), network);
    writer.SetCid(connection.GetName());
    writer.SetRid(connection.NewRequestId());
    writer.SetKeepAlive(keepAlive);
    const SharedBytes envelope = session::SerializeEnvelope(writer, body);
    const ConnectionResult sent =
        envelope ? connection.SendShared(envelope, envelope->size(), true, true) : ConnectionResult::NetworkError;
    if (sent != ConnectionResult::Success) {
        LogToClient(m_client, kLogError, L"Failed to send get_pk cmd (%d)", static_cast<int>(sent));
        return false;
    }
    const timeval limit{kReceiveTimeoutSeconds, 0};
    if (plat::setsockopt(connection.GetSocket(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        LogToClient(m_client, kLogError, L"Get public key: Can't set timeout for a socket");
    }
    CProtocolParser parser;
    if (const int read = ReadReplyUntilDone(parser, connection, kReadTimeoutMs); read != 0) {
        LogToClient(m_client, kLogError, L"Failed to read the get_pk reply (%d)", read);
        return false;
    }
    return ParseBuffer(m_client, parser, reply) == 0;
}
