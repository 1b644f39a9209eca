/*
 * Drives a sign-in as a state machine: each Step acts on the state it finds, starting the race,
 * watching its deadline, then taking the winner on to the logon. Attempts report back through
 * OnJobDone, which takes the lock and lets OnAttemptFinished decide whether the race goes on or is
 * won. A winner that refused the user name is asked once more with the user named, and
 * OnRestartFinished then settles who wins. The callbacks only change the winner, the late
 * attempts, the count and the state under the lock; the job itself is finished from Step.
 */
#include "session/CNetworkSigninHive.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CBindConsequence.h"
#include "net/CServers.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/GetAddrInf.h"
#include "session/CNetworkSigninHiveItem.h"

namespace {

constexpr int kMaxAttempts = 8;
constexpr std::uint64_t kRaceTimeMs = 40000;
constexpr int kConnectFailed = 8;
constexpr int kTimedOut = 45;
constexpr int kTlsRequired = 39;
constexpr const char kEmptyList[] = "{}";

// After one of these codes another server may still give a usable answer, so the race goes on
// while attempts are outstanding. Any other code settles the race at once, 0 and a refusal such as
// 2 alike.
bool IsRetryable(int code) {
    return code == 7 || code == 8 || code == 14 || code == 15 || code == kTlsRequired;
}

// A list that only answers whether a cached text is one this program wrote: it fetches nothing.
BUDDY_::CBuddyList::Services CheckingServices() {
    return {[](const auto&, auto) { return std::shared_ptr<CNetworkJob>(); }, [](const auto&) { return false; },
            [](const auto&, auto) { return std::shared_ptr<CNetworkJob>(); }};
}

}  // namespace

CNetworkSigninHive::CNetworkSigninHive(CClient* client, bool start, bool twoFactor, std::string keyAccount,
                                       std::unique_ptr<IConsequence> completion)
    : CNetworkJobWithCB(std::move(completion)),
      m_client(client),
      m_keyAccount(std::move(keyAccount)),
      m_start(start),
      m_twoFactor(twoFactor) {
    ReadCachedList();
}

CNetworkSigninHive::CNetworkSigninHive(CClient* client, bool start, std::string keyAccount, std::string twoFactorCode,
                                       const CNetworkLocation& location, std::unique_ptr<IConsequence> completion)
    : CNetworkJobWithCB(std::move(completion)),
      m_client(client),
      m_keyAccount(std::move(keyAccount)),
      m_twoFactorCode(std::move(twoFactorCode)),
      m_specificLocation(location),
      m_start(start),
      m_twoFactor(true) {
    // This path reads no cached list: the cached text stays empty, both timestamps stay 0, and the
    // hash is that of the two characters {}.
    m_listHash = Md5Hex(kEmptyList, 2);
}

CNetworkSigninHive::~CNetworkSigninHive() = default;

// Leaves m_listHash filled whether or not a list was loaded, because a version 1 logon sends it
// unconditionally.
void CNetworkSigninHive::ReadCachedList() {
    const auto settings = m_client->GetSettings();
    if (settings && settings->IsInstanceName(L"") &&
        settings->LoadBuddyListFile(Utf8ToWide(m_client->GetUsername()), m_cachedList)) {
        const auto list = std::make_shared<BUDDY_::CBuddyList>(m_client, CheckingServices());
        // The hash and the timestamp are taken only from a text that passes the check. After a
        // failed check the hash is still empty and the fallback at the end fills it.
        if (list->CheckCachedList(m_cachedList)) {
            m_listHash = list->GetListHash();
            m_listTimestamp = static_cast<std::int32_t>(list->GetListTimestamp());
        }
        m_conversationsTimestamp = list->GetAdHocList().GetTimestamp();
    }
    if (m_listHash.empty()) {
        m_listHash = Md5Hex(kEmptyList, 2);
    }
}

void CNetworkSigninHive::Step() {
    switch (m_state.load()) {
        case SigninHiveState::NotStarted:
            StartRace();
            break;
        case SigninHiveState::Racing:
            if (GetTickCount64Ms() > m_deadline) {
                LogToClient(m_client, kLogError, L"NSH: terminate by timeout");
                Finish(kTimedOut);
            }
            break;
        case SigninHiveState::GotWinner:
            OnGotWinner();
            break;
        case SigninHiveState::LoggingOn:
            OnLoggingOn();
            break;
        // The race deadline is not checked in this state; the completion of the restarted attempt
        // moves the hive on to LoggingOn.
        case SigninHiveState::Restarting:
            break;
    }
}

// The completion holds the hive weakly, so an attempt that is still running does not keep it
// alive. shared_from_this needs an owning shared_ptr, so this cannot be called from a constructor.
std::unique_ptr<IConsequence> CNetworkSigninHive::AttemptCompletion() {
    const auto self = std::static_pointer_cast<CNetworkSigninHive>(shared_from_this());
    return std::make_unique<CWeakFunctionConsequence>(std::weak_ptr<INetworkJobCB>(self));
}

bool CNetworkSigninHive::PostAttempt(const CNetworkLocation& location, bool authenticated,
                                     std::unique_ptr<IConsequence> completion) {
    const auto attempt =
        std::make_shared<CNetworkSigninHiveItem>(m_client, location, authenticated, std::move(completion));
    return m_client->PostNetworkJob(attempt);
}

void CNetworkSigninHive::StartRace() {
    LogToClient(m_client, kLogInfo, L"NSH Tick: starting");
    {
        // The lock is held until every attempt is posted and counted. Otherwise a fast failure
        // could reach OnJobDone while the count is still short, look like the last attempt and win
        // the race with its error.
        THREAD_MISC::CGuard guard(m_lock);
        m_outstanding = 0;
        m_state = SigninHiveState::Racing;
        if (m_specificLocation.IsUsable()) {
            m_outstanding += PostAttempt(m_specificLocation, false, AttemptCompletion()) ? 1 : 0;
        } else {
            m_cursor =
                std::make_unique<CLSIterator>(m_client->GetServers()->GetLoadServerManager(), m_client->GetLog());
            // The limit counts addresses taken from the cursor, not attempts posted: with 2 of 8
            // addresses unusable, 6 attempts race and no ninth address is tried.
            for (int taken = 0; taken < kMaxAttempts && !m_cursor->AtEnd(); ++taken) {
                CNetworkLocation location = m_cursor->Next();
                // An entry that is not usable yet gets its address resolved from its text, and is
                // skipped if that does not make it usable.
                if (!location.IsUsable()) {
                    GetAddrInf(m_client->GetLog(), location.address, location.text, "");
                }
                if (location.IsUsable() && PostAttempt(location, false, AttemptCompletion())) {
                    ++m_outstanding;
                }
            }
        }
        m_deadline = GetTickCount64Ms() + kRaceTimeMs;
        if (m_outstanding > 0) {
            return;
        }
    }
    // Reached only when nothing was posted. The block above has closed by now, so the hive
    // finishes with the lock released.
    LogToClient(m_client, kLogError, L"NSH Tick: can't start, no ls attempts");
    Finish(kConnectFailed);
}

void CNetworkSigninHive::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int /*code*/) {
    const auto attempt = std::dynamic_pointer_cast<CNetworkSigninHiveItem>(job);
    if (!attempt) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    // Counted down before the attempt is judged, so that m_outstanding means the other attempts
    // still running; 0 tells OnAttemptFinished that this was the last one.
    --m_outstanding;
    if (m_winner) {
        // Late attempts are kept, not dropped: OnRestartFinished falls back on them when the
        // restarted winner asks for TLS.
        m_lateAttempts.push_back(attempt);
        LogToClient(m_client, kLogInfo, L"ls attempt %s: too late", Utf8ToWide(attempt->GetAddressText()));
        return;
    }
    OnAttemptFinished(attempt);
}

void CNetworkSigninHive::ReportToCursor(const Attempt& attempt, bool failed) {
    // There is no cursor while only the two-factor location is raced, since StartRace creates it
    // for the server list alone.
    if (m_cursor) {
        m_cursor->ReportResult(attempt->GetLocation(), failed);
    }
}

// Drops a retryable failure while others are still running and makes anything else the winner.
// With three attempts all ending in 8, the first two are dropped at counts 2 and 1; the third
// arrives at 0 and becomes the winner, so its 8 is the code the hive finishes with.
void CNetworkSigninHive::OnAttemptFinished(const Attempt& attempt) {
    const bool retryable = IsRetryable(attempt->GetResult());
    if (m_winner || (retryable && m_outstanding > 0)) {
        if (retryable) {
            ReportToCursor(attempt, true);
        }
        return;
    }
    if (retryable && m_specificLocation.IsUsable()) {
        // The two-factor location cannot be reached: race the whole list instead.
        m_specificLocation = CNetworkLocation();
        // The next Step runs StartRace again, which now finds no specific location, takes
        // addresses from the cursor and sets a new deadline.
        m_state = SigninHiveState::NotStarted;
        return;
    }
    m_winner = attempt;
    m_state = SigninHiveState::GotWinner;
    LogToClient(m_client, kLogInfo, L"ls attempt %s has won", Utf8ToWide(attempt->GetAddressText()));
    ReportToCursor(attempt, retryable);
}

// Returns its own reference, so the caller's attempt stays valid even if OnRestartFinished
// replaces m_winner meanwhile.
CNetworkSigninHive::Attempt CNetworkSigninHive::Winner() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_winner;
}

void CNetworkSigninHive::OnGotWinner() {
    LogToClient(m_client, kLogInfo, L"NSH Tick: Got response");
    const Attempt winner = Winner();
    const LogonInitReply* reply = winner->GetReply();
    // Only this refusal earns a second try: the first request carried the user name in its body
    // alone, the restarted one names user and network in the envelope too. It goes to the same
    // server.
    if (winner->GetResult() == 2 && reply && reply->errorText == "invalid username") {
        LogToClient(m_client, kLogInfo, L"restart ls logon: inv_user failure");
        const std::weak_ptr<CNetworkSigninHive> self = std::static_pointer_cast<CNetworkSigninHive>(shared_from_this());
        auto completion =
            std::make_unique<CBindConsequence>([self](const std::shared_ptr<CNetworkJob>& job, bool success) {
                if (const auto hive = self.lock()) {
                    hive->OnRestartFinished(job, success);
                }
            });
        // Holding the lock across the post makes OnRestartFinished wait, so its LoggingOn cannot
        // be overwritten by the Restarting set here.
        THREAD_MISC::CGuard guard(m_lock);
        // A restart the client does not take leaves the refusal standing.
        m_state = SigninHiveState::Restarting;
        if (!PostAttempt(winner->GetLocation(), true, std::move(completion))) {
            m_state = SigninHiveState::LoggingOn;
        }
        return;
    }
    m_state = SigninHiveState::LoggingOn;
    OnLoggingOn();
}

void CNetworkSigninHive::OnRestartFinished(const std::shared_ptr<CNetworkJob>& job, bool success) {
    const auto restarted = std::dynamic_pointer_cast<CNetworkSigninHiveItem>(job);
    if (!restarted) {
        return;
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        // A 39 from the restart reopens the choice among the late attempts, judged in order of
        // arrival by the same rule as in the race. The first to qualify wins and the rest stay
        // queued.
        if (restarted->GetResult() == kTlsRequired) {
            m_winner.reset();
            while (!m_winner && !m_lateAttempts.empty()) {
                const Attempt late = m_lateAttempts.front();
                m_lateAttempts.pop_front();
                OnAttemptFinished(late);
            }
        }
        // The restarted attempt wins unless it ended in 39 and a late attempt took its place. A
        // restart that failed with 2 therefore still decides the result.
        if (!m_winner || restarted->GetResult() != kTlsRequired) {
            m_winner = restarted;
        }
        m_state = SigninHiveState::LoggingOn;
    }
    if (success) {
        LogToClient(m_client, kLogInfo, L"restart ls logon result: %s", L"ok");
    } else {
        LogToClient(m_client, kLogError, L"restart ls logon result: %s", L"failure");
    }
}

void CNetworkSigninHive::OnLoggingOn() {
    const Attempt winner = Winner();
    LogToClient(m_client, kLogInfo, L"NSH Tick: Got response #2, %d", winner ? winner->GetResult() : -1);
    if (!winner) {
        return;
    }
    // A winner may be a failure, and its code becomes the hive's own. Code 0 is given only once a
    // reply has been stored, which Logon relies on when it dereferences the reply.
    if (winner->GetResult() != 0) {
        Finish(winner->GetResult());
        return;
    }
    Logon(winner);
}

int CNetworkSigninHive::GetLogonVersion() const {
    const Attempt winner = Winner();
    return winner && winner->GetReply() ? winner->GetReply()->v : 1;
}

std::string CNetworkSigninHive::GetErrorText() const {
    if (!m_errorText.empty()) {
        return m_errorText;
    }
    const Attempt winner = Winner();
    return winner && winner->GetReply() ? winner->GetReply()->errorText : std::string();
}

std::string CNetworkSigninHive::GetLocationText() const {
    return m_locationText;
}

CNetworkLocation CNetworkSigninHive::GetWinnerLocation() const {
    const Attempt winner = Winner();
    return winner ? winner->GetLocation() : CNetworkLocation();
}

int CNetworkSigninHive::GetServerTimeOffset() const {
    return m_serverTimeOffset;
}
