#pragma once

#include <memory>

class CNetworkJob;

// The owner's side of a job's completion: told the finished job and its result code (0 for success).
class INetworkJobCB {
public:
    virtual void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) = 0;
    virtual ~INetworkJobCB() = default;
};
