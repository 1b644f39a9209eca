// The logon on the winning login server: one synchronous run inside the hive's step, and once more on a new
// connection when the winner's connection dropped.
#include <sys/time.h>

#include <json/value.h>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/HexMd5.h"
#include "foundation/JsonRead.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "net/RsaKeySize.h"
#include "session/CNetworkLocateSuperNode.h"
#include "session/CNetworkSigninHive.h"
#include "session/CNetworkSigninHiveItem.h"
#include "session/CSnManager.h"
#include "session/EnvelopeBytes.h"
#include "session/LogonReplyLists.h"
#include "session/SigninErrorCodes.h"
#include "session/SigninLanguage.h"

namespace {

constexpr int kRefused = 7;
constexpr int kConnectFailed = 8;
constexpr int kNoSupernode = 9;
// RunLogon's answer when the winner's connection dropped and the logon may run again on a new one.
constexpr int kRunAgain = -1;
// The reply buffer starts at 256 KiB and is limited to 1 MiB, since the reply may carry the whole
// contact list.
constexpr std::size_t kReplyCapacity = 262144;
constexpr std::size_t kReplyLimit = 1048576;
constexpr plat::DWORD kReadLimitMs = 20000;
// This bounds a single blocking receive, while kReadLimitMs is the limit given to the read as a
// whole.
constexpr long kReceiveTimeoutSeconds = 10;
}  // namespace

// Needs a winner that finished with 0, because the reply is dereferenced unchecked. Each path ends
// in Finish.
void CNetworkSigninHive::Logon(const Attempt& winner) {
    const LogonInitReply& reply = *winner->GetReply();
    // The hash ties the login text to this server's cookie: login text abc and cookie 123 give the
    // MD5 of abc123. It fits only the server that issued the cookie, which is why a second run
    // goes to the same location with the same body.
    const std::string hashed = m_client->GetLoginText() + reply.cookie;
    const std::string passHash = Md5Hex(hashed.data(), hashed.size());

    const auto rsa = m_client->GetRsa();
    // The size must be set before the key is generated, because GenerateKey is given the size read
    // back from GetRsaKeySize.
    Crypt::SetRsaKeySize(reply.rsa);
    const std::string account = m_client->GetUsername() + "@" + m_client->GetNetworkName();
    // An existing key is kept when it belongs to this account, compared without regard to case:
    // Ann@Net matches ann@net. For another account a new pair is made first, so the request below
    // exports the new public key.
    if (!rsa || (!IsEqualNoCaseA(account, m_keyAccount) && !rsa->GenerateKey(Crypt::GetRsaKeySize()))) {
        Finish(kRefused);
        return;
    }
    const auto settings = m_client->GetSettings();
    const auto winnersConnection = winner->GetConnection();
    // Set before RunLogon, which reads it when it opens a new connection. TLS needs the server's
    // offer, no veto in the settings and, if the winner still has a connection, that this one used
    // TLS; a plain winner is therefore followed by a plain reconnect.
    m_client->SetAllowTls(reply.tls && (!winnersConnection || winnersConnection->IsTls()) &&
                          !(settings && settings->GetDisableTls()));

    const std::string body = BuildLogonRequest(passHash, rsa->ExportPublicKey(true), reply.v);
    std::shared_ptr<CTcpConnectionWin32> connection = winnersConnection;
    int result = RunLogon(winner, body, connection, true);
    if (result == kRunAgain) {
        // Clearing the pointer forces the second run to connect anew, and passing false makes a
        // drop there final, so the logon is sent at most twice.
        connection->Close();
        connection.reset();
        result = RunLogon(winner, body, connection, false);
    }
    // The internal -1 must not leave as a job result, so it becomes a refusal.
    Finish(result == kRunAgain ? kRefused : result);
}

// The tail is written as an object of its own and loses its opening brace when it is appended to
// the fixed start, so the result is one object beginning with command, passhash and public_key.
// The hash is inserted without escaping, which works because it is hexadecimal.
std::string CNetworkSigninHive::BuildLogonRequest(const std::string& passHash, const std::string& publicKey,
                                                  int logonVersion) const {
    foundation::JsonObjectWriter tail;
    tail.AddText("public_key", publicKey);
    // Version 1 identifies the cached list by its hash, other versions by its timestamp; just one
    // of the two is sent.
    if (logonVersion == 1) {
        tail.AddText("listhash", m_listHash);
    } else {
        tail.AddInteger("clts", m_listTimestamp);
    }
    tail.AddText("platform", "desktop").AddText("language", session::SigninLanguage(m_client, ""));
    if (m_twoFactor) {
        // The flag goes out with or without a code. Only the constructor that takes a code fills
        // it, so a hive made by the other one sends the flag alone.
        tail.AddBool("2fa", true);
        if (!m_twoFactorCode.empty()) {
            tail.AddText("2fa_code", m_twoFactorCode);
        }
    }
    tail.AddInteger("cts", m_conversationsTimestamp);
    // The first two members are followed by a comma and a blank, as the login servers have always been sent.
    return R"({"command":"logon", "passhash":")" + passHash + R"(", )" + tail.Text().substr(1);
}

int CNetworkSigninHive::RunLogon(const Attempt& winner, const std::string& body,
                                 std::shared_ptr<CTcpConnectionWin32>& connection, bool winnersConnection) {
    const CNetworkLocation& server = winner->GetLocation();
    if (!connection || !connection->IsConnected()) {
        LogToClient(m_client, kLogInfo,
                    connection ? L"NSH: SignInInit connection was lost" : L"NSH: Connection does not exist!");
        // From here on the connection is a new one, so a drop while reading is no longer a reason
        // to run again.
        winnersConnection = false;
        connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
        if (const ConnectionResult connected = connection->Connect(&server); connected != ConnectionResult::Success) {
            LogToClient(m_client, kLogInfo, L"NSH: Failed to connect to %s, NR %d",
                        Utf8ToWide(winner->GetAddressText()), static_cast<int>(connected));
            return kConnectFailed;
        }
    }
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    writer.SetCompress(true);
    if (!connection->IsTls()) {
        int keySize = 0;
        // The key used in the race comes first. It is null when the winner spoke TLS, and then the
        // client's current key is used; without either, the logon is refused and not sent
        // readable.
        auto key = winner->GetReply()->loginServerKey;
        key = key ? key : m_client->GetLoginServerKey(keySize);
        if (!key || !key->HasKey()) {
            LogToClient(m_client, kLogError, L"NSH: Can't get ls key for logon cmd");
            return kRefused;
        }
        writer.SetEncryptionKey(key);
    }
    const SharedBytes envelope = session::SerializeEnvelope(writer, body);
    const ConnectionResult sent =
        envelope ? connection->SendShared(envelope, envelope->size(), true, true) : ConnectionResult::NetworkError;
    // Unlike in the racing attempt, InProgress counts as a failure here: the run is synchronous
    // and nothing would poll the rest of the send.
    if (sent != ConnectionResult::Success) {
        LogToClient(m_client, kLogError, L"NSH: Logon cmd hasn't been sent %d", static_cast<int>(sent));
        return kConnectFailed;
    }
    LogToClient(m_client, kLogInfo, L"NSH: Logon cmd has been sent");
    const timeval limit{kReceiveTimeoutSeconds, 0};
    // A failure here is only logged, as the read below still gets its own limit.
    if (plat::setsockopt(connection->GetSocket(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        LogToClient(m_client, kLogError, L"NSH: Can't set timeout for a socket");
    }
    CProtocolParser parser(kReplyCapacity, kReplyLimit);
    if (!ReadAndParse(parser, *connection, kReadLimitMs, [this] { return m_client->IsSignInCancelled(); })) {
        const bool cancelled = m_client->IsSignInCancelled();
        LogToClient(m_client, kLogNotice,
                    L"Read logon_init response: server dropped connection, winner=%d, cancelled=%d",
                    winnersConnection ? 1 : 0, cancelled ? 1 : 0);
        // The winner's connection has been idle since its reply and may have been closed by the
        // server, so one more run is worth it. A cancelled sign-in or a drop on a new connection
        // ends in 7.
        return winnersConnection && !cancelled ? kRunAgain : kRefused;
    }
    Json::Value reply;
    if (ParseBuffer(m_client, parser, reply) != 0) {
        m_errorText = "Server does not respond";
        return kRefused;
    }
    return ReadLogonReply(reply, server);
}

// Applies the reply in a fixed order: clock offset, load servers, supernodes, location, contacts.
// A failure to find a supernode returns before the contacts are read, but the load servers are
// stored by then.
int CNetworkSigninHive::ReadLogonReply(const Json::Value& reply, const CNetworkLocation& server) {
    const Json::Value& status = reply["status"];
    // The type is checked first because asString throws on an array or object. Anything but this
    // status is a failure, even when no error text comes with it.
    if (!status.isString() || !IsEqualNoCaseA(status.asString(), "logged on")) {
        if (foundation::IsNonEmptyJsonText(reply["error"])) {
            m_errorText = reply["error"].asString();
            return session::LogonErrorCode(m_errorText);
        }
        m_errorText = "Unknown error";
        return kRefused;
    }
    const Json::Value& timestamp = reply["timestamp"];
    // Server time minus local time, in seconds: a server at 1000100 against a local clock at
    // 1000000 gives 100, and a server that is behind gives a negative value. Without an integer
    // timestamp the offset is 0.
    m_serverTimeOffset =
        foundation::IsJsonInteger(timestamp) ? static_cast<std::int32_t>(timestamp.asLargestInt() - GetUnixTime()) : 0;
    const auto servers = m_client->GetServers();
    servers->GetLoadServerManager()->SetDownloaded(
        server, session::ReadServerList(reply["servers"], m_client->GetLog()), servers->UsesDiscoveredAddress());
    if (const int found = ReadSupernodes(reply); found != 0) {
        return found;
    }
    if (reply["location"].isString()) {
        m_locationText = reply["location"].asString();
    }
    ReadContacts(reply);
    return 0;
}

int CNetworkSigninHive::ReadSupernodes(const Json::Value& reply) {
    const std::vector<CNetworkLocation> supernodes =
        session::ReadSupernodeList(reply["supernodes"], m_client->GetLog());
    const auto manager = m_client->GetSnManager();
    if (supernodes.empty()) {
        const auto settings = m_client->GetSettings();
        // With no supernodes in the reply, the search runs to its end here, inside the logon, and
        // the manager is then asked whether it has an address.
        CNetworkLocateSuperNode(m_client, m_client->GetSocketDispatcher(), settings && settings->GetUseOnlyTcp(),
                                settings && settings->GetProxyEnable())
            .Run();
        CNetworkLocation current;
        if (!manager->GetCurrentAddress(current)) {
            m_errorText = "No supernodes returned by login-server and root SN";
            return kNoSupernode;
        }
    }
    // The cached contacts are handed over only once a supernode is known, so a logon that ends in
    // 9 does not deliver them.
    if (!m_cachedList.empty()) {
        m_client->OnBuddyListReceived(m_cachedList, false);
    }
    // An empty list is not passed on, which leaves the address found by the search in place.
    if (!supernodes.empty()) {
        manager->SetSupernodes(supernodes);
    }
    return 0;
}

void CNetworkSigninHive::ReadContacts(const Json::Value& reply) {
    if (reply["buddy_list"].isString()) {
        m_client->OnBuddyListReceived(reply["buddy_list"].asString(), true);
    } else if (!m_cachedList.empty()) {
        // Nothing is delivered in this case because ReadSupernodes has already handed the cached
        // list to the client.
        LogToClient(m_client, kLogInfo, L"Contacts are up to date, use local copy");
    } else {
        LogToClient(m_client, kLogError, L"Contacts unavailable");
        // An empty list rather than an empty object, which the list reader refuses and a sign-in would fail on.
        m_client->OnBuddyListReceived(R"({"contact_list":[]})", false);
    }
    const Json::Value& stamp = reply["cts"];
    const Json::Value& conversations = reply["conversations"];
    // Conversations are read only together with their stamp, and after the contact list has been
    // delivered, so that they go into the list the client holds by then.
    if (!stamp.isNull() && !conversations.isNull()) {
        if (const auto list = m_client->GetBuddyList()) {
            list->GetAdHocList().ReadJson(conversations, stamp);
        }
    }
}
