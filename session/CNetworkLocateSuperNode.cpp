/*
 * Works through the primary addresses one at a time, trying each on a fixed sequence of ports over
 * a new TCP connection per attempt. The first reply that yields at least one location replaces the
 * client's supernodes and ends the run. An address that fails on all its ports is removed from the
 * supernode manager, which lets the loop move on, and its last error text is collected. Offline
 * mode is checked between attempts and during the read, so a sign-in can be abandoned midway.
 */
#include "session/CNetworkLocateSuperNode.h"

#include <arpa/inet.h>
#include <json/value.h>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/CSnManager.h"
#include "session/DefaultSupernodePort.h"
#include "session/EnvelopeBytes.h"
#include "session/LocationList.h"
#include "session/NearestSupernodes.h"

namespace {

constexpr plat::DWORD kReplyTimeoutMs = 20000;

// The supernode ports to try after the address's own: an HTTP proxy lets the web-like ports through first.
std::vector<std::uint16_t> PortsToTry(CClient* client, bool proxy) {
    std::vector<std::uint16_t> ports = {session::DefaultSupernodePort(), 110, 1080};
    const auto settings = client->GetSettings();
    // Compares the first four characters without regard to case, so longer type names starting
    // with HTTP match too. The swap turns default, 110, 1080 into 1080, 110, default; with the
    // leading 0 added below, the order asked is own port, 1080, 110, default.
    if (proxy && settings && IsEqualNoCaseA(settings->GetProxyType().substr(0, 4), "HTTP")) {
        std::swap(ports.front(), ports.back());
    }
    ports.insert(ports.begin(), 0);
    return ports;
}

}  // namespace

CNetworkLocateSuperNode::CNetworkLocateSuperNode(CClient* client, std::shared_ptr<CDispatcher> dispatcher, bool tcpOnly,
                                                 bool proxy)
    : m_client(client),
      m_dispatcher(std::move(dispatcher)),
      m_tcpOnly(tcpOnly),
      m_proxy(proxy),
      m_ports(PortsToTry(client, proxy)) {}

void CNetworkLocateSuperNode::Run() {
    m_running = true;
    m_errors.clear();
    const auto supernodes = m_client->GetSnManager();
    CNetworkLocation address;
    // Failure leaves m_running true, whether the addresses ran out or offline mode was switched
    // on; it is cleared just on success.
    while (supernodes->GetPrimaryAddress(address) && !m_client->IsOfflineModeEnabled()) {
        m_client->ResetSignInTimer();
        std::string error;
        if (AskOnEveryPort(address, error)) {
            m_running = false;
            return;
        }
        // Leaves before the removal below, so an address whose attempts were interrupted is not
        // dropped as if it had failed.
        if (m_client->IsOfflineModeEnabled()) {
            return;
        }
        supernodes->RemoveAddress(address);
        AppendError(address, error);
    }
}

// Takes the address by value because it overwrites the port for each attempt. Run still needs the
// original port to remove the address and to name it in the error text.
bool CNetworkLocateSuperNode::AskOnEveryPort(CNetworkLocation address, std::string& error) {
    const std::uint16_t ownPort = address.address.sin_port;
    for (const std::uint16_t port : m_ports) {
        if (m_client->IsOfflineModeEnabled()) {
            return false;
        }
        // The address's own port is already in network byte order and is put back as it was, while
        // the listed ports are in host order and need htons.
        address.address.sin_port = port == 0 ? ownPort : htons(port);
        if (FindNearest(address, error)) {
            m_client->LogPerformance(L"successfull secondary sn list extracting");
            return true;
        }
        m_client->LogPerformance(L"insuccessfull secondary sn list extracting");
    }
    return false;
}

// Behind a proxy a host name is enough, even if the numeric address is not usable. With a proxy or
// TCP-only mode, a location not marked as TCP is turned down.
bool CNetworkLocateSuperNode::IsAskable(const CNetworkLocation& address) const {
    const bool hasHost = !address.text.empty();
    if (!address.IsUsable() && !(m_proxy && hasHost)) {
        return false;
    }
    return address.tcp || !(m_proxy || m_tcpOnly);
}

bool CNetworkLocateSuperNode::FindNearest(const CNetworkLocation& address, std::string& error) {
    if (!IsAskable(address)) {
        return false;
    }
    LogToClient(m_client, kLogNotice, L"Connecting to primary supernode [%s]%s%s",
                Utf8ToWide(FormatAddress(address.address, address.rank, address.tcp, false)),
                address.text.empty() ? L"" : L" / ", Utf8ToWide(address.text));
    CTcpConnectionWin32 connection(m_client, m_client->IsTlsAllowed());
    if (connection.Connect(&address) != ConnectionResult::Success) {
        return false;
    }
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRequest(writer, m_client, connection);
    const SharedBytes envelope =
        session::SerializeEnvelope(writer, foundation::JsonObjectWriter().AddText("command", "find_nearest").Text());
    CProtocolParser parser;
    Json::Value reply;
    // The order matters: the envelope is tested before its size is used, and the reply must be a
    // JSON object before it is indexed by name below. A failure here leaves the error text as it
    // was, so a text from an earlier port survives.
    if (!envelope || connection.SendShared(envelope, envelope->size(), true, true) != ConnectionResult::Success ||
        !ReadAndParse(parser, connection, kReplyTimeoutMs, [this] { return m_client->IsOfflineModeEnabled(); }) ||
        parser.GetContentType() != "json" || ParseBuffer(m_client, parser, reply) != 0 || !reply.isObject()) {
        return false;
    }
    const std::vector<CNetworkLocation> found =
        session::ExpandNearest(address, session::ReadLocationList(reply["location"], m_client->GetLog()), m_ports);
    // Locations take precedence: an error text in the reply is looked at when no location was
    // found. An empty list is not stored, so the present supernodes are not wiped out.
    if (!found.empty()) {
        m_client->GetSnManager()->SetSupernodes(found);
        return true;
    }
    if (reply["error"].isString() && !reply["error"].asString().empty()) {
        error = reply["error"].asString();
    }
    return false;
}

void CNetworkLocateSuperNode::AppendError(const CNetworkLocation& address, const std::string& error) {
    if (error.empty()) {
        return;
    }
    // The separator goes in front of each entry but the first, and addresses without a text are
    // skipped above, so two failures read "first: text; second: text" with nothing trailing.
    if (!m_errors.empty()) {
        m_errors += "; ";
    }
    m_errors += FormatAddress(address.address, 0, false, true) + ": " + error;
}
