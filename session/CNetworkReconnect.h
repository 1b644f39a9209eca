#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "session/CNetworkSubscribeBase.h"

// Re-attaches the supernode link after its pipe was lost: "reconnect" on a TCP connection of its own, with
// keep-alives, which becomes the link's new pipe, together with whatever the supernode wrote behind its reply. It
// retries for at most 20000 ms and 1001 steps; a failure takes the supernode's address off the current list. Either
// way the controller learns the outcome through OnReconnectFinished, with the supernode's "clts" and "cts" after a
// success. Runs on a thread of its own (Start).
class CNetworkReconnect : public CNetworkSubscribeBase {
public:
    static constexpr std::uint64_t kTimeoutMs = 20000;
    static constexpr unsigned kMaxAttempts = 1001;

    // `failed` and `networkChanged` are handed back to the controller with the outcome.
    CNetworkReconnect(CClient* client, const std::string& lcid, bool failed, bool networkChanged,
                      std::unique_ptr<IConsequence> callback = nullptr);

    // Makes the job and runs it to completion on a new thread.
    static bool Start(CClient* client, const std::string& lcid, bool failed, bool networkChanged);

protected:
    void Send() override;
    void OnReply(const Json::Value& reply) override;

private:
    // Reports once the job has ended.
    void AfterSend();
    void ReportFailure();
    void ReportSuccess();

    const bool m_failed;
    const bool m_networkChanged;
    const std::uint64_t m_startTick;
    unsigned m_attempts = 0;
    bool m_success = false;
    bool m_reported = false;
    std::int64_t m_clts = 0;
    std::int64_t m_cts = 0;
};
