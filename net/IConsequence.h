#pragma once

#include <memory>

class CNetworkJob;

// The completion callback of a job, owned by the job and invoked at most once with the job and its result code.
class IConsequence {
public:
    virtual void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) = 0;
    virtual ~IConsequence() = default;
};
