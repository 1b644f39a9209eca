/*
 * Carries out one login attempt as a set of steps for the polled request engine: connect, send the
 * request, then read the reply or take the failure. Whether TLS is used is fixed at construction
 * and shapes each later step, since a plain connection needs the login server's key to encipher
 * the request and a fresh key pair to open the reply. The hive reads the result, the reply and the
 * connection once the attempt has finished.
 */
#include "session/CNetworkSigninHiveItem.h"

#include <json/value.h>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketWriter.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/EnvelopeBytes.h"
#include "session/ProxyFailureCode.h"
#include "session/SigninLanguage.h"

namespace {

constexpr std::uint32_t kExtraTimeMs = 30000;
constexpr int kAttemptKeyBits = 1024;
constexpr int kConnectFailed = 8;
constexpr int kRefused = 7;
constexpr int kTlsRequired = 39;

}  // namespace

CNetworkSigninHiveItem::CNetworkSigninHiveItem(CClient* client, const CNetworkLocation& location, bool authenticated,
                                               std::unique_ptr<IConsequence> completion)
    : CNetworkJobWithCB(std::move(completion)),
      CAsyncNetworkMessage(client, L"NetworkSignin attempt", kExtraTimeMs),
      m_client(client),
      m_location(location),
      m_authenticated(authenticated),
      m_tls(IsTlsPossible(client)) {
    LogToClient(m_client, kLogInfo, L"new ls attempt %s, tls: %s", Utf8ToWide(GetAddressText()),
                m_tls ? L"try" : L"skip");
}

CNetworkSigninHiveItem::~CNetworkSigninHiveItem() = default;

void CNetworkSigninHiveItem::Step() {
    Poll();
}

std::string CNetworkSigninHiveItem::GetAddressText() const {
    return FormatAddress(m_location.address, 0, false, true);
}

// Missing settings count as TLS not disabled, but missing servers or an empty realm rule it out.
// It is static because the constructor calls it while the members are still being initialised.
bool CNetworkSigninHiveItem::IsTlsPossible(CClient* client) {
    const auto settings = client->GetSettings();
    const auto servers = client->GetServers();
    return !(settings && settings->GetDisableTls()) && servers && !servers->GetRealm().empty();
}

std::string CNetworkSigninHiveItem::BuildRequest(const std::string& publicKey) const {
    foundation::JsonObjectWriter body;
    body.AddText("command", "logon_init")
        .AddText("username", m_client->GetUsername())
        .AddText("network", m_client->GetNetworkName());
    // Over TLS the key is empty and the member is left out altogether, not sent as an empty text.
    if (!publicKey.empty()) {
        body.AddText("public_key", publicKey);
    }
    return body.AddText("version", WideToUtf8(GetModuleVersionString(false)))
        .AddRaw("platform", R"(["desktop","windows"])")
        .AddText("language", session::SigninLanguage(m_client, "en"))
        .AddInteger("f", m_client->GetClientFeatureFlags())
        .AddInteger("df", m_client->GetDeviceFlags())
        .Text();
}

ConnectionResult CNetworkSigninHiveItem::Connect() {
    // The connection object is created once and kept, so a further call goes on with the connect
    // already under way.
    if (!m_connection) {
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_tls);
    }
    // A failed TLS handshake is reported as it is: falling back to plain would hand the exchange to whoever can
    // break the handshake.
    const ConnectionResult result = m_connection->ConnectAsync(&m_location);
    if (result != ConnectionResult::Success) {
        return result;
    }
    LogToClient(m_client, kLogInfo, L"ls attempt %s: connected, secure=%d", Utf8ToWide(GetAddressText()),
                m_tls ? 1 : 0);
    // The key is fetched here and kept, so that Send and, through the reply, the later logon use
    // the same one.
    if (!m_tls) {
        int keySize = 0;
        m_loginServerKey = m_client->GetLoginServerKey(keySize);
    }
    SetConnection(m_connection);
    return result;
}

void CNetworkSigninHiveItem::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json");
    // The hive sets this only for the restart after an unknown user name; racing attempts leave
    // both names out of the envelope.
    if (m_authenticated) {
        writer.SetUserName(m_client->GetUsername());
        writer.SetNetwork(m_client->GetNetworkName());
    }
    std::string publicKey;
    if (!m_tls) {
        // The cookie and the reply's key must not travel readable on a plain connection.
        if (!m_loginServerKey || !m_loginServerKey->HasKey()) {
            LogToClient(m_client, kLogError, L"NSH: Can't get ls key for logon_init cmd");
            Finish(kRefused);
            return;
        }
        // Each attempt makes its own pair: the public half travels in the request and the pair is
        // kept in m_keyPair, without which OnReply could not open the answer.
        m_keyPair = std::make_shared<Crypt::CRsa>();
        if (!m_keyPair->GenerateKey(kAttemptKeyBits)) {
            Finish(kConnectFailed);
            return;
        }
        publicKey = m_keyPair->ExportPublicKey(true);
        writer.SetEncryptionKey(m_loginServerKey);
    }
    // The hive sends its logon over this same connection afterwards, so the server is asked to
    // keep it open.
    writer.SetKeepAlive(true);
    const SharedBytes envelope = session::SerializeEnvelope(writer, BuildRequest(publicKey));
    const ConnectionResult sent =
        envelope ? connection->SendShared(envelope, envelope->size(), true, false) : ConnectionResult::NetworkError;
    // InProgress is no failure here, as the engine goes on polling the send. An envelope that
    // could not be built counts as a network error and ends in 8.
    if (sent != ConnectionResult::Success && sent != ConnectionResult::InProgress) {
        LogToClient(m_client, kLogError, L"NSH failure: can't send to ls %s", Utf8ToWide(GetAddressText()));
        Finish(kConnectFailed);
    }
}

void CNetworkSigninHiveItem::OnReply(CProtocolParser& parser) {
    const std::wstring address = Utf8ToWide(GetAddressText());
    LogToClient(m_client, kLogInfo, L"ls attempt %s has got the reply", address);
    Json::Value parsed;
    // Only a plain connection passes the key pair. When parsing fails m_reply stays null, so the
    // hive sees code 8 without an error text.
    if (ParseBuffer(m_client, parser, parsed, m_tls ? nullptr : m_keyPair) != 0) {
        Finish(kConnectFailed);
        return;
    }
    // The reply carries the logon cookie: its length is logged, never its text.
    LogToClient(m_client, kLogInfo, L"ls attempt %s: parsed %d bytes reply", address,
                static_cast<int>(parser.GetBody().size()));
    // Stored before the result is checked, because the hive needs a refusal's error text too, both
    // to recognise an invalid user name and to report it.
    m_reply = std::make_unique<LogonInitReply>(LogonInitReply::Read(parsed));
    if (m_reply->result != 0) {
        FinishReply(m_reply->result);
        return;
    }
    // Handed on for the logon, which may have to encipher for the same server on a new plain
    // connection. It is null after a TLS exchange.
    m_reply->loginServerKey = m_loginServerKey;
    // TLS is checked again because m_tls dates from construction and the settings may have changed
    // since. If TLS is still not possible, the attempt succeeds on the plain connection although
    // the server asked for TLS.
    if (!m_tls && m_reply->tls && IsTlsPossible(m_client)) {
        LogToClient(m_client, kLogInfo, L"ls attempt %s: made insecure connection but server won't appreciate it",
                    address);
        FinishReply(kTlsRequired);
        return;
    }
    FinishReply(0);
}

void CNetworkSigninHiveItem::FinishReply(int code) {
    LogToClient(m_client, kLogInfo, L"ls attempt %s has finished resp processing, errcode %d",
                Utf8ToWide(GetAddressText()), code);
    Finish(code);
}

// The hive retries 8 but not the proxy codes 26 and 27, so a proxy failure decides the race at
// once, while a plain connect failure leaves it to the other attempts.
void CNetworkSigninHiveItem::OnFinished(ConnectionResult kind) {
    Finish(session::ProxyFailureCode(kind, kConnectFailed));
}
