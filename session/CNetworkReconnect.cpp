/*
 * Drives one "reconnect" command through the base job and reports the outcome to the client once.
 * `Start` hands the job to a new thread, which owns it from then on. Each `Send` checks the time
 * and attempt limits, lets the base class do its step and then looks whether the job has ended.
 * `OnReply` only records what the supernode said; `AfterSend` turns the end of the job into a new
 * pipe or a dropped address.
 */
#include "session/CNetworkReconnect.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnection.h"
#include "net/CDispatcher.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "session/CSnManager.h"

namespace {

// Non-zero, because `AfterSend` reads any result but 0 as a failure.
constexpr int kFailed = 1;

std::string ReconnectBody(CClient* client, const std::string& lcid) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "reconnect");
    if (!lcid.empty()) {
        body.AddText("lcid", lcid);
    }
    return body.AddText("connection_cookie", client->GetConnectionCookie()).Text();
}

std::int64_t IntegerOr(const Json::Value& value, std::int64_t fallback) {
    // The range test matters because jsoncpp's `asInt64` throws on a value that does not fit: 2^63
    // gives the fallback instead.
    return foundation::IsJsonInteger(value) && value.isInt64() ? value.asInt64() : fallback;
}

plat::DWORD RunThread(void* argument) {
    // The pointer went into `void*` as a `CNetworkReconnect*`, so it must be cast back to that
    // type before it is converted to the base. The shared pointer then deletes the job when its
    // last owner lets go.
    std::shared_ptr<CNetworkSubscribeBase> job(static_cast<CNetworkReconnect*>(argument));
    CNetworkSubscribeBase::RunToCompletion(std::move(job));
    return 0;
}

}  // namespace

CNetworkReconnect::CNetworkReconnect(CClient* client, const std::string& lcid, bool failed, bool networkChanged,
                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)),
      m_failed(failed),
      m_networkChanged(networkChanged),
      m_startTick(GetTickCount64Ms()) {
    SetOwnConnection();
    Queue(ReconnectBody(client, lcid));
}

bool CNetworkReconnect::Start(CClient* client, const std::string& lcid, bool failed, bool networkChanged) {
    auto* job = new CNetworkReconnect(client, lcid, failed, networkChanged);
    const plat::HANDLE thread = plat::CreateThread(&RunThread, job, 0, nullptr);
    if (!thread) {
        // No thread took the job over, so it is still owned here. After a successful start it may
        // be deleted at any moment and must not be touched.
        delete job;
        return false;
    }
    // Closing the handle does not stop the thread; nobody waits for it.
    plat::CloseHandle(thread);
    return true;
}

void CNetworkReconnect::Send() {
    // Exactly 20000 ms still passes. The limit is tested only between steps, so it does not
    // interrupt one under way.
    if (GetTickCount64Ms() - m_startTick > kTimeoutMs) {
        LogToClient(m_client, kLogError, L"NetworkReconnect error: timeout");
        // With the counter raised before the test, calls 1 to 1000 can reach the base class and
        // call 1001 fails.
        Finish(kFailed);
    } else if (++m_attempts >= kMaxAttempts) {
        LogToClient(m_client, kLogError, L"NetworkReconnect error: retry count exceeded");
        Finish(kFailed);
    } else {
        LogToClient(m_client, kLogInfo, L"NR progress: %s", GetProgressText());
        CNetworkSubscribeBase::Send();
    }
    // Runs after each branch, so that a job ended by a limit is reported as well as one ended by
    // the base class.
    AfterSend();
}

void CNetworkReconnect::OnReply(const Json::Value& reply) {
    const Json::Value& status = reply["status"];
    if (status.isString() && status.asString() == "success") {
        m_success = true;
        // A missing or unusable number leaves the field as it was, 0 at first.
        m_clts = IntegerOr(reply["clts"], m_clts);
        m_cts = IntegerOr(reply["cts"], m_cts);
    } else if (const Json::Value& error = reply["error"]; error.isString()) {
        LogToClient(m_client, kLogError, L"Error '%s' on reconnect cmd", Utf8ToWide(error.asString()));
    }
}

void CNetworkReconnect::AfterSend() {
    // Guards against a second report if `Send` is called again after the end.
    if (m_reported || !IsDone()) {
        return;
    }
    m_reported = true;
    // A cancelled job counts as failed even if its result is 0.
    if (GetResult() != 0 || IsCancelled()) {
        ReportFailure();
    } else {
        ReportSuccess();
    }
}

void CNetworkReconnect::ReportFailure() {
    const CNetworkLocation current = m_client->GetCurrentSupernode();
    LogToClient(m_client, kLogError, L"Reconnect to supernode %s has failed.",
                Utf8ToWide(FormatAddress(current.address, current.rank, current.tcp, false)));
    const auto supernodes = m_client->GetSnManager();
    // The list is touched only for a usable address, since the client may have no current
    // supernode by now.
    if (supernodes && current.IsUsable()) {
        supernodes->RemoveCurrentAddress(current);
    }
    m_client->OnReconnectFinished(m_success, m_failed, m_networkChanged, 0, 0);
}

// The bytes that came behind the reply are the pipe's first.
void CNetworkReconnect::ReportSuccess() {
    LogToClient(m_client, kLogInfo, L"Reconnect to supernode succeeded");
    CProtocolParser& parser = GetParser();
    SharedBytes beyond;
    if (parser.NextPacket()) {
        beyond = MakeSharedBytes(parser.GetFilled());
    }
    if (m_dispatcher) {
        // The pipe is set before the client hears of the outcome, so it is already in place when
        // `OnReconnectFinished` runs.
        m_dispatcher->SetPipe(GetConnection(), beyond);
    }
    m_client->OnReconnectFinished(m_success, m_failed, m_networkChanged, m_clts, m_cts);
}
