#pragma once

// A network exchange written as a job that never blocks: a runner advances it in small steps on its own thread
// until it reports that it is done. Jobs are held by shared pointer by their runner and their owner.
class CNetworkJob {
public:
    virtual ~CNetworkJob() = default;
    // Does a bounded amount of work, never waiting on the network.
    virtual void Step() = 0;
    virtual bool IsDone() const = 0;
    virtual void Cancel() = 0;
};
