#include "session/CNetworkLocationSendInt.h"

#include <vector>

#include "app/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CNetworkLocation.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CTcpConnectionWin32.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/EnvelopeBytes.h"
#include "session/LocationList.h"
#include "session/SenderCheck.h"

namespace {

constexpr plat::DWORD kReplyTimeoutMs = 20000;
constexpr std::uint32_t kDefaultMps = 262144;
// The client asks the supernode to end its other instances itself.
constexpr std::uint32_t kKickOthersFeature = 0x8000;

// The facts of the reply envelope that the sender check reads.
CPacketInfo PacketOf(CProtocolParser& parser, bool tls) {
    CPacketInfo packet;
    packet.senderName = parser.GetUserName();
    packet.signature = std::string(parser.GetSign());
    packet.bodyDigest = parser.GetBodyDigest();
    packet.tls = tls;
    return packet;
}

}  // namespace

CNetworkLocationSendInt::CNetworkLocationSendInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                                 SupernodeJobKind kind)
    : m_client(client), m_dispatcher(std::move(dispatcher)), m_kind(kind) {}

bool CNetworkLocationSendInt::Exchange(const CNetworkLocation& location, const std::string& body, bool sparePipe,
                                       bool& success, std::string& error) {
    const std::shared_ptr<CConnection> connection = Connect(location, sparePipe, error);
    if (!connection) {
        return false;
    }
    CProtocolParser parser;
    Json::Value reply;
    if (!Send(*connection, location, body, error) || !Read(*connection, location, parser, reply, error)) {
        connection->Close();
        return false;
    }
    const bool checked = m_kind != SupernodeJobKind::SignOut;
    if (checked && !SenderCheck(m_client).CheckSupernodeReply(PacketOf(parser, connection->IsTls()),
                                                              parser.GetNetwork(), JsonReadUInt(reply["sf"], 0))) {
        error = "signature verification failed";
        connection->Close();
        return false;
    }
    if (!reply["status"].isString() || !IsEqualNoCaseA(reply["status"].asString(), "success")) {
        const Json::Value& text = reply["error"];
        error = text.isString() && !text.asString().empty() ? text.asString() : "unknown";
        connection->Close();
        return false;
    }
    if (!TakeParameters(reply, checked, error)) {
        connection->Close();
        return false;
    }
    if (connection->IsTcp()) {
        HandOverPipe(connection, parser);
    }
    success = true;
    return true;
}

// TCP unless the location is a UDP one, or a pipe exists that the exchange is to spare.
std::shared_ptr<CConnection> CNetworkLocationSendInt::Connect(const CNetworkLocation& location, bool sparePipe,
                                                              std::string& error) {
    std::shared_ptr<CConnection> connection;
    if (location.tcp && !(m_dispatcher->HasPipe() && sparePipe)) {
        connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    } else {
        connection = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    }
    const ConnectionResult result = connection->Connect(&location);
    if (result == ConnectionResult::Success) {
        return connection;
    }
    if (IsFirstSignIn()) {
        LogToClient(m_client, kLogInfo, L"Can't connect to SN %s , NR = %d", AddressText(location),
                    static_cast<int>(result));
    }
    error = "can't connect";
    return nullptr;
}

bool CNetworkLocationSendInt::Send(CConnection& connection, const CNetworkLocation& location, const std::string& body,
                                   std::string& error) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    writer.SetCid(connection.GetName());
    writer.SetRid(connection.NewRequestId());
    writer.SetSigner(m_client->GetRsa());
    if (m_kind == SupernodeJobKind::Update && !connection.IsTls()) {
        writer.SetEncryptionKey(SenderCheck(m_client).PublicKeyOf(m_client->GetDispatchAccount()));
    }
    connection.SetTimeout(kReplyTimeoutMs);
    const SharedBytes envelope = session::SerializeEnvelope(writer, body);
    const ConnectionResult result =
        envelope ? connection.SendShared(envelope, envelope->size(), true, true) : ConnectionResult::NetworkError;
    if (result == ConnectionResult::Success) {
        return true;
    }
    if (IsFirstSignIn()) {
        LogToClient(m_client, kLogInfo, L"Can't send to SN %s , NR = %d", AddressText(location),
                    static_cast<int>(result));
    }
    error = "can't send";
    return false;
}

bool CNetworkLocationSendInt::Read(CConnection& connection, const CNetworkLocation& location, CProtocolParser& parser,
                                   Json::Value& reply, std::string& error) {
    if (!ReadAndParse(parser, connection, kReplyTimeoutMs, [this] { return m_client->IsOfflineModeEnabled(); })) {
        if (IsFirstSignIn()) {
            LogToClient(m_client, kLogInfo, L"Can't read from SN %s", AddressText(location));
        }
        error = "can't read";
        return false;
    }
    if (ParseBuffer(m_client, parser, reply) != 0) {
        error = "can't parse";
        return false;
    }
    if (IsFirstSignIn()) {
        LogToClient(m_client, kLogInfo, L"SN sign in reply %d bytes", static_cast<int>(parser.GetBody().size()));
    }
    return true;
}

bool CNetworkLocationSendInt::TakeParameters(const Json::Value& reply, bool checked, std::string& error) {
    const Json::Value& features = reply["f"];
    if (IsFirstSignIn() && !features.isNull() && (JsonReadUInt(features, 0) & kKickOthersFeature) == 0 &&
        (static_cast<std::uint32_t>(m_client->GetClientFeatureFlags()) & kKickOthersFeature) != 0) {
        LogToClient(m_client, kLogError,
                    L"Client expected sn would gracefully kick other instances out but it isn't capable to do that: "
                    L"0x%X",
                    JsonReadUInt(features, 0));
    }
    // A media key is taken only from a reply whose sender was checked.
    if (checked && reply["mkey"].isString()) {
        m_client->SetMediaKey(reply["mkey"].asString());
    }
    const bool signIn = m_kind == SupernodeJobKind::SignIn || m_kind == SupernodeJobKind::ReSignIn;
    if (signIn) {
        m_client->SetIntegerOption(static_cast<int>(JsonReadUInt(reply["mps"], kDefaultMps)));
    }
    if (!signIn && m_kind != SupernodeJobKind::Update) {
        return true;
    }
    const std::vector<CNetworkLocation> own = session::ReadLocationList(reply["location"], m_client->GetLog());
    // An empty list leaves the own locations as they were.
    if (own.empty()) {
        error = "sn sent empty list of locations";
        return false;
    }
    m_client->SetOwnLocations(own);
    return true;
}

void CNetworkLocationSendInt::HandOverPipe(const std::shared_ptr<CConnection>& connection, CProtocolParser& parser) {
    SharedBytes beyond;
    if (parser.NextPacket()) {
        beyond = MakeSharedBytes(parser.GetFilled());
    }
    m_dispatcher->SetPipe(connection, beyond);
}

std::wstring CNetworkLocationSendInt::AddressText(const CNetworkLocation& location) const {
    return Utf8ToWide(FormatAddress(location.address, 0, false, true));
}
