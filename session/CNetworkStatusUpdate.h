#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "net/CNetworkJob.h"
#include "net/CNetworkLocation.h"
#include "session/CNetworkTarget.h"
#include "session/SenderCheck.h"

class CClient;
class CDispatcher;

// Tells the network the user's presence: one "status_update" to the current supernode through the supernode link,
// and, for an ordinary update, its answer awaited from the dispatch account. An update announcing "offline" is done
// once sent and cannot be cancelled, so that it still goes out while the session ends. Stepped by the network job
// runner, or by its maker with RunToCompletion; Cancel may come from any thread.
class CNetworkStatusUpdate : public CNetworkJob {
public:
    CNetworkStatusUpdate(CClient* client, std::shared_ptr<CDispatcher> dispatcher, const CStatusRecord& status);

    void Step() override;
    bool IsDone() const override { return m_done || m_cancelRequested; }
    void Cancel() override;
    // Steps 20 ms apart on the caller's thread until the job is done.
    void RunToCompletion();

    const std::string& GetBody() const { return m_body; }
    // Whether the supernode took the update: its reply was accepted, or the request that expects none was sent.
    bool IsReached() const { return m_reached; }

protected:
    // A kick's own construction: the own locations are listed and no reply is awaited.
    CNetworkStatusUpdate(CClient* client, std::shared_ptr<CDispatcher> dispatcher, const CStatusRecord& status,
                         bool withLocations, bool expectReply);

    CClient* const m_client;
    std::string m_body;

private:
    std::string BuildBody() const;
    void StepTarget(CNetworkTarget& target);
    void StepCandidate(CNetworkTarget& target, DirectCandidate& candidate);
    void Send(DirectCandidate& candidate);
    void OnSent(DirectCandidate& candidate);
    void ReadReply(DirectCandidate& candidate);
    // Whether a whole reply from the dispatch account says "success".
    bool IsAccepted(CProtocolParser& parser, bool tls);
    bool AwaitsReply() const { return m_status.code != 0 && m_expectReply; }

    const std::shared_ptr<CDispatcher> m_dispatcher;
    const CStatusRecord m_status;
    const bool m_noLocationList;
    const bool m_expectReply;
    const SenderCheck m_senderCheck;
    std::atomic<bool> m_cancelRequested{false};
    bool m_done = false;
    bool m_reached = false;
    std::deque<CNetworkTarget> m_active;
    std::deque<CNetworkTarget> m_waiting;
};
