#pragma once

#include <memory>

#include "net/IConsequence.h"
#include "net/INetworkJobCB.h"

// Reports to an owner that it keeps alive.
class CFunctionConsequence : public IConsequence {
public:
    explicit CFunctionConsequence(std::shared_ptr<INetworkJobCB> target);
    void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override;

private:
    std::shared_ptr<INetworkJobCB> m_target;
};
