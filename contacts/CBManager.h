#pragma once

#include <functional>
#include <memory>
#include <set>

#include "net/INetworkJobCB.h"

// One fetch at a time for everybody who asks: the first request starts it, later ones wait for the same result,
// and once it has succeeded or failed every later request answers at once until CancelAll forgets it. Every
// manager shares one process-wide lock; callbacks are called after it is released, so that a callback may ask
// again.
class CBManager : public INetworkJobCB, public std::enable_shared_from_this<CBManager> {
public:
    // Starts the fetch, reporting its end to the manager given.
    using RequestFunction = std::function<void(const std::shared_ptr<CBManager>& manager)>;

    explicit CBManager(RequestFunction request);

    // True when the fetch is done (the caller reads its result now); otherwise `callback` is completed when it
    // ends, and the fetch starts unless it runs already.
    bool Request(const std::shared_ptr<INetworkJobCB>& callback);
    // Completes every waiting callback with 36 (cancelled); the next request fetches anew.
    void CancelAll();
    // The end of the fetch: every waiting callback is completed with the same job and code.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

    static constexpr int kCancelled = 36;

private:
    using Waiters = std::set<std::shared_ptr<INetworkJobCB>>;

    static void Complete(const Waiters& waiters, const std::shared_ptr<CNetworkJob>& job, int code);

    const RequestFunction m_request;
    // Guarded by the managers' shared lock.
    Waiters m_waiting;
    bool m_done = false;
    bool m_running = false;
};
