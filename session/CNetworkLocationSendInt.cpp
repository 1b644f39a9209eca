/*
 * Runs one supernode job from start to end on the calling thread. For the two sign-in kinds
 * `RunGuarded` first makes sure a supernode is known, and a first sign-in may also kick the user's
 * other instances. One subscribe body is then built and offered to the current addresses in turn.
 * `Exchange` makes a single attempt, from connecting to storing the reply's parameters, and hands
 * back its reason for failing as text. What outlives the job sits in the client and its supernode
 * list: failed addresses leave the list, accepted locations go to the client.
 */
#include "session/CNetworkLocationSendInt.h"

#include <algorithm>
#include <vector>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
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
#include "platform/kernel/Sync.h"
#include "session/CNetworkLocateSuperNode.h"
#include "session/CNetworkLocationGet.h"
#include "session/CNetworkStatusKick.h"
#include "session/CSnManager.h"
#include "session/CSupernodeJobGuard.h"
#include "session/EnvelopeBytes.h"
#include "session/LocationList.h"
#include "session/SenderCheck.h"
#include "session/SubscribeBody.h"

namespace {

constexpr plat::DWORD kReplyTimeoutMs = 20000;
// Stored when a sign-in reply has no readable "mps"; 262144 is 256 * 1024.
constexpr std::uint32_t kDefaultMps = 262144;
// The client asks the supernode to end its other instances itself.
constexpr std::uint32_t kKickOthersFeature = 0x8000;
constexpr int kNoSupernode = 9;
constexpr int kCancelled = 28;
// The kicked instances get the time to leave before this one subscribes.
constexpr plat::DWORD kKickPauseMs = 500;
// The presence the kick announces.
constexpr int kOnline = 2;

// The proxy's host, up to its port, when a proxy is enabled.
std::string ProxyHost(CClient* client) {
    // Without a colon `find` gives npos and the whole string is kept: "proxy:8080" and "proxy"
    // both give "proxy", while ":8080" gives an empty host, which `LocateSupernodes` takes as no
    // proxy.
    const auto settings = client->GetSettings();
    if (!settings || !settings->GetProxyEnable()) {
        return {};
    }
    const std::string server = settings->GetProxyServer();
    return server.substr(0, server.find(':'));
}

}  // namespace

CNetworkLocationSendInt::CNetworkLocationSendInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                                 SupernodeJobKind kind, bool start, bool notify, bool sparePipe)
    : m_client(client),
      m_dispatcher(std::move(dispatcher)),
      m_kind(kind),
      m_start(start),
      m_notify(notify),
      m_sparePipe(sparePipe) {}

// `m_done` is set after `Run` returns, so another thread that sees the job done knows its reports
// have been made. Further calls do nothing.
void CNetworkLocationSendInt::Step() {
    if (!m_done) {
        Run();
        m_done = true;
    }
}

void CNetworkLocationSendInt::Run() {
    int code = 0;
    std::string text;
    // The job guard lives inside `RunGuarded`, so it is already destroyed when the final failures
    // are reported here. Success is reported earlier, from `OnSubscribed`, while the guard is
    // still held.
    switch (RunGuarded(code, text)) {
        case RunEnd::Failed:
            m_client->SignInFailed(code, text);
            break;
        case RunEnd::NoSupernodeLeft:
            AfterLoop(text);
            break;
        case RunEnd::Finished:
            break;
    }
}

CNetworkLocationSendInt::RunEnd CNetworkLocationSendInt::RunGuarded(int& code, std::string& text) {
    const CSupernodeJobGuard guard(m_client);
    // The clock starts before the supernode search and the kick, so their time counts against the
    // limit: with a limit of 5000 ms and 3000 ms spent there, the first send has 2000 ms left.
    m_waitDeadline = m_waitLimitMs == 0 ? 0 : GetTickCount64Ms() + m_waitLimitMs;
    const bool kickInSubscribe =
        (static_cast<std::uint32_t>(m_client->GetClientFeatureFlags()) & kKickOthersFeature) != 0;
    m_client->ResetSignInTimer();
    // The other kinds skip the search and rely on the addresses already listed; with none listed
    // they go straight to `AfterLoop`.
    if ((m_kind == SupernodeJobKind::SignIn || m_kind == SupernodeJobKind::ReSignIn) && !LocateSupernodes(text)) {
        code = kNoSupernode;
        return RunEnd::Failed;
    }
    // Either the supernode ends the other instances, asked through the subscribe body, or this job
    // kicks them itself. The kick has to come before the subscribe, since the lookup is for the
    // instances that were there earlier.
    if (m_kind == SupernodeJobKind::SignIn && !kickInSubscribe && !KickOldLocations()) {
        code = kCancelled;
        return RunEnd::Failed;
    }
    // Built once, so each address tried gets the same body.
    const std::string body = session::BuildSubscribeBody(m_client, m_kind, kickInSubscribe);
    return TryCurrentSupernodes(body, text) ? RunEnd::Finished : RunEnd::NoSupernodeLeft;
}

bool CNetworkLocationSendInt::LocateSupernodes(std::string& text) {
    const bool proxy = !ProxyHost(m_client).empty();
    const auto supernodes = m_client->GetSnManager();
    // Only a first sign-in resolves the addresses, and it does so before asking for the current
    // one, so that the answer below already reflects the result.
    if (m_kind == SupernodeJobKind::SignIn) {
        supernodes->ResolveAddresses(m_client, proxy);
    }
    CNetworkLocation current;
    if (supernodes->GetCurrentAddress(current)) {
        return true;
    }
    CNetworkLocateSuperNode locator(m_client, m_dispatcher, m_client->IsTcpOnly(), proxy);
    locator.Run();
    // A locator that still counts as running after `Run` has found nothing; one that has stopped
    // is taken as success.
    if (!locator.IsRunning()) {
        return true;
    }
    text = "Failed to locate supernode";
    if (!locator.GetErrors().empty()) {
        text += ", error list [" + locator.GetErrors() + "]";
    }
    return false;
}

bool CNetworkLocationSendInt::KickOldLocations() {
    CNetworkLocationGet lookup(m_client, m_dispatcher, m_client->GetUsername(), false);
    lookup.TryAllSupernodes();
    std::vector<CNetworkLocation> old;
    const bool found = lookup.RunAndGetLocations(old);
    m_client->LogPerformance(L"old locations' list extracting");
    // A failed lookup does not stop the sign-in: it is logged, and whatever `old` holds is handled
    // as usual.
    if (!found) {
        LogToClient(m_client, kLogError, L"Failed to fetch the 'old' locations");
    }
    // The lookup blocks, so offline mode may have been switched on meanwhile. Returning false here
    // ends the sign-in with `kCancelled` before anyone is kicked.
    if (m_client->IsOfflineModeEnabled()) {
        return false;
    }
    std::vector<CNetworkLocation> own;
    m_client->CopyOwnLocations(own);
    // The lookup can also return this client's own locations. They are taken out first, or the
    // client would kick itself.
    std::erase_if(old, [&own](const CNetworkLocation& location) {
        return std::any_of(own.begin(), own.end(), [&location](const CNetworkLocation& mine) {
            return session::IsSameLocation(mine, location);
        });
    });
    // With nobody left to kick, the sign-in goes on without the pause.
    if (!old.empty()) {
        CNetworkStatusKick kick(m_client, m_dispatcher, CStatusRecord{L"", kOnline}, old);
        kick.RunToCompletion();
        plat::Sleep(kKickPauseMs);
        m_client->LogPerformance(L"kicking");
    }
    return true;
}

bool CNetworkLocationSendInt::TryCurrentSupernodes(const std::string& body, std::string& reason) {
    const auto supernodes = m_client->GetSnManager();
    // A quiet location update must not replace a working pipe, so it spares the pipe even when the
    // caller did not ask for that.
    const bool spare = m_sparePipe || (m_kind == SupernodeJobKind::Update && !m_notify);
    const bool leaving = m_kind == SupernodeJobKind::SignOut || m_kind == SupernodeJobKind::CheckOfflineMode;
    CNetworkLocation address;
    // The loop ends because each failed pass either returns or removes its address. Cancelling and
    // offline mode are looked at only between addresses here, and stopping for them returns false
    // just as an exhausted list does.
    while (supernodes->GetCurrentAddress(address) && !m_cancel && !m_client->IsOfflineModeEnabled()) {
        bool success = false;
        std::string error;
        if (Exchange(address, body, spare, success, error)) {
            OnSubscribed(address);
            return true;
        }
        m_client->LogPerformance(L"insuccessfull sign in to sn");
        // A leaving job makes one attempt only. Its failure counts as a finished run and the
        // address stays listed, because failing to say goodbye is no reason to drop a supernode or
        // to report a lost connection.
        if (leaving) {
            LogToClient(m_client, kLogError, L"Failed to sign out from supernode [%s] error [%s]",
                        LocationText(address), Utf8ToWide(error));
            return true;
        }
        LogToClient(m_client, kLogError, L"Failed to connect to supernode [%s] error [%s]", LocationText(address),
                    Utf8ToWide(error));
        supernodes->RemoveCurrentAddress(address);
        // Called once for each failed address: three failures in a row give three calls.
        m_client->OnLocationUpdateFinished(false);
        // The text is the supernode's own "error" value, compared exactly. It ends a re-sign-in
        // even if other addresses remain, and `AfterLoop` passes it on as the failure text.
        if (m_kind == SupernodeJobKind::ReSignIn && error == "wrong supernode") {
            LogToClient(m_client, kLogError, L"Critical reconnect failure, proceed to relogin");
            reason = error;
            break;
        }
    }
    return false;
}

void CNetworkLocationSendInt::OnSubscribed(const CNetworkLocation& location) {
    if (m_kind == SupernodeJobKind::SignOut) {
        m_client->LogPerformance(L"successfull sign out of sn");
        LogToClient(m_client, kLogNotice, L"Disconnected from supernode [%s]", LocationText(location));
        return;
    }
    m_client->LogPerformance(L"successfull sign in to sn");
    if (m_kind == SupernodeJobKind::CheckOfflineMode) {
        return;
    }
    std::vector<CNetworkLocation> own;
    // For the sign-in kinds and an update these are the locations that `TakeParameters` has just
    // stored from the reply.
    m_client->CopyOwnLocations(own);
    std::wstring ownText;
    for (const CNetworkLocation& mine : own) {
        ownText += (ownText.empty() ? L"" : L"; ") + LocationText(mine);
    }
    LogToClient(m_client, kLogNotice, L"Connected to supernode [%s]", LocationText(location));
    LogToClient(m_client, kLogNotice, L"Client locations [%s]", ownText);
    // A sign-in without `m_notify` ends with the log lines alone; an update without it still
    // reports that it finished.
    if (m_notify) {
        m_client->OnSignedInToSupernode(m_start, m_kind == SupernodeJobKind::Update);
    } else if (m_kind == SupernodeJobKind::Update) {
        m_client->OnLocationUpdateFinished(true);
    }
}

void CNetworkLocationSendInt::AfterLoop(const std::string& reason) {
    // A sign-out or an offline-mode check that found no address ends silently.
    switch (m_kind) {
        case SupernodeJobKind::SignIn:
        case SupernodeJobKind::ReSignIn:
            m_client->SignInFailed(kNoSupernode, reason.empty() ? "Failed to locate available supernode" : reason);
            break;
        case SupernodeJobKind::Update:
            m_client->OnConnectionLost();
            break;
        default:
            break;
    }
}

std::wstring CNetworkLocationSendInt::LocationText(const CNetworkLocation& location) const {
    return Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, false));
}

bool CNetworkLocationSendInt::Exchange(const CNetworkLocation& location, const std::string& body, bool sparePipe,
                                       bool& success, std::string& error) {
    // The steps are ordered so that a later one relies on the earlier ones: the sender is checked
    // before the status or error text is used, and the pipe is handed over last, so a refused
    // reply leaves the existing pipe alone. Once connected, each failure closes the connection
    // explicitly.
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
    // A sign-out reply is not checked, and `TakeParameters` is told so, which keeps it from
    // storing a media key.
    const bool checked = m_kind != SupernodeJobKind::SignOut;
    if (checked && !SenderCheck(m_client).CheckSupernodeReply(session::PacketOf(parser, connection->IsTls()),
                                                              parser.GetNetwork(), JsonReadUInt(reply["sf"], 0))) {
        error = "signature verification failed";
        connection->Close();
        return false;
    }
    // Case does not matter, so "Success" passes too. A missing status, or one that is not a
    // string, counts as a refusal, with "unknown" as the reason if the reply gives none.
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
    // A TCP location goes by UDP only if both conditions hold. If sparing is asked for but no pipe
    // exists, TCP is used and the connection can become the pipe.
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
    session::AddressRequest(writer, m_client, connection);
    // Only an update sent without TLS gets an encryption key, the one belonging to the dispatch
    // account.
    if (m_kind == SupernodeJobKind::Update && !connection.IsTls()) {
        writer.SetEncryptionKey(SenderCheck(m_client).PublicKeyOf(m_client->GetDispatchAccount()));
    }
    // Worked out after connecting, so the time that took has already been taken off the run's
    // limit.
    connection.SetTimeout(NextWaitMs());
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
    // The wait is worked out anew because sending used up some of it. The callback lets offline
    // mode break off the read; `Cancel` is not looked at here and takes effect at the next
    // address.
    if (!ReadAndParse(parser, connection, NextWaitMs(), [this] { return m_client->IsOfflineModeEnabled(); })) {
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
    // This only logs, and the sign-in goes on. With "f" at 0x4000 the mask gives 0 and the line is
    // written; with 0xC000 it gives 0x8000 and nothing is. A reply without "f" is not judged.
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
    // A sign-out and an offline-mode check need no location list, so a reply without one is fine
    // for them.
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
    // If nothing follows the reply, `beyond` stays as constructed and the pipe is set all the
    // same. Bytes already read would otherwise be lost to the pipe's reader, as the socket cannot
    // deliver them again.
    if (parser.NextPacket()) {
        beyond = MakeSharedBytes(parser.GetFilled());
    }
    m_dispatcher->SetPipe(connection, beyond);
}

// At least 1 ms once the limit has passed: a connection takes 0 for its default wait.
plat::DWORD CNetworkLocationSendInt::NextWaitMs() const {
    if (m_waitDeadline == 0) {
        return kReplyTimeoutMs;
    }
    const std::uint64_t now = GetTickCount64Ms();
    // Comparing first keeps the unsigned subtraction from wrapping. With a deadline of 100000, a
    // tick of 95000 gives 5000, 70000 gives 30000 and is cut to 20000, and 100500 gives 1.
    const std::uint64_t left = m_waitDeadline > now ? m_waitDeadline - now : 1;
    return static_cast<plat::DWORD>(std::min<std::uint64_t>(left, kReplyTimeoutMs));
}

std::wstring CNetworkLocationSendInt::AddressText(const CNetworkLocation& location) const {
    // Rank and transport are passed as constants, so this text does not depend on them, unlike
    // that of `LocationText`.
    return Utf8ToWide(FormatAddress(location.address, 0, false, true));
}
