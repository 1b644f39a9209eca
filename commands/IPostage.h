#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/IConsequence.h"
#include "net/INetworkJobCB.h"

class CClient;
class CLogger;
class CNetworkJob;

// Content that must reach its recipient even when a try fails: the item builds a fresh job for each delivery attempt
// and hears each attempt's end as that job's completion callback. A failure arms a retry whose delay grows with the
// square of the failures, from 7644 ms after the first to 600000 ms after the fifteenth; the sixteenth failure, a
// result the item takes as final, or a retry whose job cannot be built gives the item up. Its postage queue
// (`CPostOffice`) starts the attempts, one at a time, and tells the owner the end once the item leaves it.
//
// Attempts end on the network job runner's thread while the office reads the item under its own lock on the thread
// that steps it, so what the runner's thread writes is atomic. Always held by shared pointer.
class IPostage : public INetworkJobCB, public std::enable_shared_from_this<IPostage> {
public:
    enum State : std::uint32_t { kPending = 0, kDelivered = 1, kGivenUp = 2 };

    // `owner` (may be null) hears the end: the last job with 0 when delivered, else with that job's result.
    explicit IPostage(std::unique_ptr<IConsequence> owner);
    ~IPostage() override;
    IPostage(const IPostage&) = delete;
    IPostage& operator=(const IPostage&) = delete;

    // The end of one attempt (code 0 delivered); called on the job runner's thread.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) final;
    // Whether a retry is armed and `now` (the 64-bit tick) is strictly past its time.
    virtual bool IsDue(std::uint64_t now) const;
    // Whether `code` ends the retries at once; no code does here.
    virtual bool IsFinalResult(const std::shared_ptr<CNetworkJob>& job, int code) const;

    // Builds the job of the next attempt and disarms the retry, so that no other attempt starts before this one
    // ends. Empty when no job can be built: the item is then given up.
    std::shared_ptr<CNetworkJob> StartAttempt(CClient* client);
    // Tells the owner the end; for the office, once the item has left it.
    void Report();

    State GetState() const { return m_state; }
    std::uint32_t GetFailures() const { return m_failures; }

    // The delay of the retry after `failures` failed attempts, in milliseconds.
    static std::uint64_t RetryDelayMs(std::uint32_t failures);

protected:
    // The job of one attempt, made with MakeAttemptCallback() as its completion callback; empty when no attempt can
    // be made.
    virtual std::shared_ptr<CNetworkJob> CreateJob(CClient* client) = 0;
    // The completion callback that brings an attempt's end to this item. It holds the item weakly: the office keeps
    // its items, and an item still pending when its office is replaced goes with it even while a job of it runs.
    std::unique_ptr<IConsequence> MakeAttemptCallback();

private:
    void GiveUp();
    // Counts a failed attempt and arms the retry.
    void ScheduleRetry();

    std::atomic<State> m_state = kPending;
    std::atomic<bool> m_scheduled = false;
    std::atomic<bool> m_finished = false;
    std::atomic<std::uint32_t> m_failures = 0;
    std::atomic<std::uint64_t> m_nextAttempt = 0;
    // The result of the last attempt that ended.
    std::atomic<int> m_lastCode = 0;
    // Taken at each attempt; null before the first.
    std::atomic<CLogger*> m_log = nullptr;
    const std::unique_ptr<IConsequence> m_owner;
    // The job of the current or last attempt: written before the item is listed or by the thread that steps the
    // office, and read by that thread.
    std::shared_ptr<CNetworkJob> m_job;
};
