#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "net/CLSIterator.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"
#include "net/INetworkJobCB.h"
#include "session/SigninHiveState.h"

class CClient;
class CTcpConnectionWin32;
class CNetworkSigninHiveItem;
struct LogonInitReply;

namespace Json {
class Value;
}

// Signs the user in at the login servers: races one "logon_init" attempt per load-server address (at most 8, or
// one at the location of a two-factor prompt) on the network runner, takes the first usable answer within 40000 ms,
// then sends "logon" to the winner and reads the supernodes, the load servers and the contact list from its reply.
// Finishes with one result code: 0 signed in, or a failure (2, 7, 8, 9, 10, 11, 26, 27, 31, 37, 38, 39, 42, 43,
// 44, 45). Stepped every 20 ms on the serial runner's thread, where the logon blocks while it talks to the server;
// the attempts report on the network runner's thread through a weak pointer, under the hive's lock.
class CNetworkSigninHive : public CNetworkJobWithCB, public INetworkJobCB {
public:
    // Races the load servers; the cached contact list of the user sets what the logon asks for.
    CNetworkSigninHive(CClient* client, bool start, bool twoFactor, std::string keyAccount,
                       std::unique_ptr<IConsequence> completion);
    // The sign-in after a two-factor prompt: races only `location`, sending `twoFactorCode`.
    CNetworkSigninHive(CClient* client, bool start, std::string keyAccount, std::string twoFactorCode,
                       const CNetworkLocation& location, std::unique_ptr<IConsequence> completion);
    ~CNetworkSigninHive() override;

    void Step() override;
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

    // The winner's "v"; 1 without a winner or a reply.
    int GetLogonVersion() const;
    // The logon's error text, else the winner's "logon_init" error text.
    std::string GetErrorText() const;
    std::string GetLocationText() const;
    // The login server that answered first: where a sign-in with a two-factor code goes. Empty without a winner.
    CNetworkLocation GetWinnerLocation() const;
    int GetServerTimeOffset() const;
    bool GetStartFlag() const { return m_start; }
    SigninHiveState GetState() const { return m_state; }

private:
    using Attempt = std::shared_ptr<CNetworkSigninHiveItem>;

    void ReadCachedList();
    void StartRace();
    // Under the lock: posts one attempt; false when the client refused it.
    bool PostAttempt(const CNetworkLocation& location, bool authenticated, std::unique_ptr<IConsequence> completion);
    std::unique_ptr<IConsequence> AttemptCompletion();
    // Under the lock.
    void OnAttemptFinished(const Attempt& attempt);
    void OnRestartFinished(const std::shared_ptr<CNetworkJob>& job, bool success);
    void OnGotWinner();
    void OnLoggingOn();
    Attempt Winner() const;
    void ReportToCursor(const Attempt& attempt, bool failed);

    // The logon on the winner; finishes the hive.
    void Logon(const Attempt& winner);
    // One run of it: the result, or -1 when the winner's connection dropped while reading and a run on a new
    // connection may follow.
    int RunLogon(const Attempt& winner, const std::string& body, std::shared_ptr<CTcpConnectionWin32>& connection,
                 bool winnersConnection);
    std::string BuildLogonRequest(const std::string& passHash, const std::string& publicKey, int logonVersion) const;
    int ReadLogonReply(const Json::Value& reply, const CNetworkLocation& server);
    // 0, or 9 when neither the reply nor the primary supernodes gave one.
    int ReadSupernodes(const Json::Value& reply);
    void ReadContacts(const Json::Value& reply);

    CClient* const m_client;
    std::unique_ptr<CLSIterator> m_cursor;
    mutable THREAD_MISC::CLock m_lock;
    // Guarded by m_lock: the winner, the late attempts, the outstanding count and the state.
    Attempt m_winner;
    std::deque<Attempt> m_lateAttempts;
    int m_outstanding = 0;
    // Written under m_lock; the step reads it without.
    std::atomic<SigninHiveState> m_state{SigninHiveState::NotStarted};

    std::string m_cachedList;
    std::string m_listHash;
    std::string m_locationText;
    std::string m_errorText;
    const std::string m_keyAccount;
    const std::string m_twoFactorCode;
    std::int32_t m_listTimestamp = 0;
    std::int64_t m_conversationsTimestamp = 0;
    std::int32_t m_serverTimeOffset = 0;
    std::uint64_t m_deadline = 0;
    CNetworkLocation m_specificLocation;
    const bool m_start;
    const bool m_twoFactor;
};
