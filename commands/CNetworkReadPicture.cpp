/*
 * Downloads one picture by working through a list of addresses on a single host. Step checks the
 * host before the first poll; after that the engine calls Connect, which uses up one address per
 * call, then Send and OnReply. OnReply maps the kind of reply to a result code and keeps the bytes
 * of a picture. A "not found" can send the request back to Connect once, where it goes on with the
 * addresses that are left.
 */
#include "commands/CNetworkReadPicture.h"

#include "client/CClient.h"
#include "commands/CommandEnvelope.h"
#include "commands/PictureHosts.h"
#include "commands/PictureReply.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketWriter.h"
#include "net/CRsa.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseLocation.h"

namespace {

// Kept as text, since they are compared with the port part of an address and appended to a host.
constexpr const char* kPicturePorts[] = {"28225", "443", "110", "1080"};
constexpr std::uint32_t kThumbnailTimeMs = 20000;
constexpr std::uint32_t kPictureTimeMs = 100000;
constexpr std::size_t kThumbnailLimit = 131072;
constexpr std::size_t kPictureLimit = 4194304;
constexpr int kFailed = 1;
constexpr int kUnreadable = 2;
constexpr int kNotAnObject = 7;
constexpr int kServerError = 22;

// The full picture's request differs from the thumbnail's in "wait" as well as in the command: it
// is true for the full picture.
std::string ReadBody(const std::string& id, bool thumbnail) {
    return foundation::JsonObjectWriter()
        .AddText("command", thumbnail ? "download_image_thumb" : "download_image")
        .AddText("id", id)
        .AddBool("wait", !thumbnail)
        .Text();
}

}  // namespace

CNetworkReadPicture::CNetworkReadPicture(CClient* client, const std::string& server, std::string id,
                                         std::string contentType, bool thumbnail, commands::Services services,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      CAsyncNetworkMessage(client, L"NetworkReadPicture", thumbnail ? kThumbnailTimeMs : kPictureTimeMs,
                           thumbnail ? kThumbnailLimit : kPictureLimit),
      m_client(client),
      m_services(std::move(services)),
      m_server(server),
      m_addresses(AddressList(server)),
      m_id(std::move(id)),
      m_contentType(std::move(contentType)),
      m_thumbnail(thumbnail),
      m_body(ReadBody(m_id, thumbnail)) {}

CNetworkReadPicture::~CNetworkReadPicture() = default;

std::deque<std::string> CNetworkReadPicture::AddressList(const std::string& server) {
    const auto colon = server.find(':');
    // Without a port there is nothing to vary, so the text is the sole address.
    if (colon == std::string::npos) {
        return {server};
    }
    const std::string host = server.substr(0, colon);
    const std::string port = server.substr(colon + 1);
    // The named address stays first and its port is not repeated. "host:443" gives ports 443,
    // 28225, 110 and 1080, four addresses; "host:9000" gives five, its own and all four of the
    // list.
    std::deque<std::string> list{server};
    for (const char* other : kPicturePorts) {
        if (port != other) {
            list.push_back(host + ":" + other);
        }
    }
    return list;
}

void CNetworkReadPicture::Step() {
    if (IsDone()) {
        return;
    }
    // One check is enough, because the addresses in the list share m_server's host. It comes
    // before the first Poll, so no connection is opened to a host that fails it.
    if (!m_checked) {
        m_checked = true;
        if (!IsServiceHost()) {
            LogToClient(m_client, kLogError, L"Picture server %s is not one of the service's; %s not downloaded",
                        Utf8ToWide(m_server), Utf8ToWide(m_id));
            Finish(kFailed);
            return;
        }
    }
    Poll();
}

bool CNetworkReadPicture::IsServiceHost() const {
    return m_services.pictureHosts ? m_services.pictureHosts->IsKnown(m_client, m_server)
                                   : commands::PictureHosts().IsKnown(m_client, m_server);
}

// One address per call: a failure while others remain lets the engine try the next on its next step.
ConnectionResult CNetworkReadPicture::Connect() {
    // Reached when a restart finds the list used up, since Restart does not refill it.
    if (m_addresses.empty()) {
        return ConnectionResult::UnknownServerError;
    }
    m_address = m_addresses.front();
    m_addresses.pop_front();
    m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    // An address that cannot be parsed or used counts as a failed attempt, and the next one gets
    // its turn.
    ConnectionResult result = ConnectionResult::UnknownServerError;
    if (ParseLocation(m_location, m_address, m_client->GetLog()) && m_location.IsUsable()) {
        m_location.tcp = true;
        result = m_connection->Connect(&m_location);
    }
    if (result == ConnectionResult::Success) {
        SetConnection(m_connection);
        return result;
    }
    // InProgress keeps the request alive while addresses remain. With four that all fail, the
    // first three calls return InProgress and the fourth returns its real result.
    return m_addresses.empty() ? result : ConnectionResult::InProgress;
}

void CNetworkReadPicture::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    writer.SetSigner(m_client->GetRsa());
    if (!commands::SendRequest(*connection, writer, m_body)) {
        LogToClient(m_client, kLogError, L"NetworkReadPicture: cannot send the request for %s", Utf8ToWide(m_id));
        Finish(kFailed);
    }
}

void CNetworkReadPicture::OnReply(CProtocolParser& parser) {
    // Held in a local for the whole read, because Read is given just the raw pointer.
    const auto key = m_client->GetRsa();
    commands::PictureReply reply = commands::PictureReply::Read(parser, m_contentType, key.get());
    switch (reply.kind) {
        case commands::PictureReply::Kind::Picture:
            // The bytes are stored before FinishOk, so they are there for whoever reads GetData on
            // hearing the result.
            m_data = std::move(reply.bytes);
            FinishOk();
            return;
        case commands::PictureReply::Kind::Empty:
            Finish(kFailed);
            return;
        case commands::PictureReply::Kind::Unreadable:
            Finish(kUnreadable);
            return;
        case commands::PictureReply::Kind::NotAnObject:
            Finish(kNotAnObject);
            return;
        case commands::PictureReply::Kind::Error:
            OnError(reply.error);
            return;
        case commands::PictureReply::Kind::Unexpected:
            LogToClient(m_client, kLogError, L"Unexpected CT '%s' on downloading %s from %s",
                        Utf8ToWide(parser.GetContentType()), Utf8ToWide(m_id), Utf8ToWide(m_address));
            Finish(kFailed);
            return;
    }
}

// A full picture may not have reached the server the message named yet: it is asked for once more, elsewhere.
void CNetworkReadPicture::OnError(const std::string& error) {
    // m_restarted limits this to one retry: a second "not found" finishes with 22, as does the
    // first for a thumbnail.
    if (error == "not found" && !m_thumbnail && !m_restarted) {
        LogToClient(m_client, kLogError, L"Error 'not found' during %s / %s download; restarting", Utf8ToWide(m_id),
                    Utf8ToWide(m_address));
        Restart();
        return;
    }
    LogToClient(m_client, kLogError, L"Error '%s' downloading %s from %s", Utf8ToWide(error), Utf8ToWide(m_id),
                Utf8ToWide(m_address));
    Finish(kServerError);
}

// Clears what belongs to the failed attempt: the connection, then the parser, so that no rest of
// the old reply mixes with the next, then the engine's state. m_addresses and m_checked are kept,
// so the retry takes the next address and does not check the host again.
void CNetworkReadPicture::Restart() {
    m_restarted = true;
    m_connection.reset();
    GetParser().Reset();
    Reset();
}

// The kind of failure is not told apart here: each one finishes with 1.
void CNetworkReadPicture::OnFinished(ConnectionResult) {
    Finish(kFailed);
}
