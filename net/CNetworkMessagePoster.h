#pragma once

#include <memory>
#include <utility>

#include "client/CClient.h"
#include "net/CLSIterator.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CServers.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/INetworkJobCB.h"

// Sends a request meant for a load server to the load servers in turn until one answers with more than a
// connection-level failure, reporting each server's outcome to the load-server list so that a working one moves to
// the front. It is a job of its own and the owner-side callback of the request jobs it starts, which run on the
// same runner; the poster and its callbacks run on that runner's thread.
//
// T is a request job (a CNetworkJob) with `SetServerAddress(const CNetworkLocation&)` and
// `std::shared_ptr<T> Copy(std::unique_ptr<IConsequence> completion) const`, which makes a fresh request of the same
// content for the address set last.
template <class T>
class CNetworkMessagePoster : public CNetworkJobWithCB, public INetworkJobCB {
public:
    CNetworkMessagePoster(CClient* client, std::shared_ptr<T> request, std::unique_ptr<IConsequence> completion)
        : CNetworkJobWithCB(std::move(completion)),
          m_client(client),
          m_request(std::move(request)),
          m_cursor(client->GetServers()->GetLoadServerManager(), client->GetLog()) {}

    void Step() override {
        if (!m_started) {
            m_started = true;
            if (!TryNextServer()) {
                Finish(kConnectFailed);
                return;
            }
        }
        if (m_finished) {
            m_lastCode == 0 ? FinishOk() : Finish(m_lastCode);
        }
    }

    // The request job that finished last, for its reply; empty before one did.
    std::shared_ptr<T> GetFinishedRequest() const { return m_lastJob; }

    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override {
        m_lastCode = code;
        m_lastJob = std::dynamic_pointer_cast<T>(job);
        if (!IsServerFailure(code)) {
            m_cursor.ReportResult(m_current, false);
            m_finished = true;
            return;
        }
        m_cursor.ReportResult(m_current, true);
        if (!TryNextServer()) {
            m_finished = true;
        }
    }

private:
    static constexpr int kConnectFailed = 8;

    // Refused, unreachable, unreadable or demanding TLS: another server may do better.
    static bool IsServerFailure(int code) { return code == 7 || code == 8 || code == 14 || code == 15 || code == 39; }

    bool TryNextServer() {
        if (m_cursor.AtEnd()) {
            return false;
        }
        m_current = m_cursor.Next();
        m_request->SetServerAddress(m_current);
        const std::weak_ptr<INetworkJobCB> self = std::static_pointer_cast<CNetworkMessagePoster>(shared_from_this());
        m_client->PostNetworkJob(m_request->Copy(std::make_unique<CWeakFunctionConsequence>(self)));
        return true;
    }

    CClient* const m_client;
    const std::shared_ptr<T> m_request;
    CLSIterator m_cursor;
    CNetworkLocation m_current;
    std::shared_ptr<T> m_lastJob;
    int m_lastCode = 0;
    bool m_started = false;
    bool m_finished = false;
};
