#pragma once

#include <memory>

#include "net/IConsequence.h"
#include "net/INetworkJobCB.h"

// Reports to an owner that may go away before the job ends; then the report is skipped.
class CWeakFunctionConsequence : public IConsequence {
public:
    explicit CWeakFunctionConsequence(std::weak_ptr<INetworkJobCB> target);
    void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override;

private:
    std::weak_ptr<INetworkJobCB> m_target;
};
