#pragma once

#include <memory>

#include "net/CNetworkJobWithCB.h"

// A job that does nothing but finish at its first step, so that its completion runs on the runner's thread in the
// runner's order: the way to have a call made there rather than on the caller's thread.
class CFakeNetworkJob : public CNetworkJobWithCB {
public:
    explicit CFakeNetworkJob(std::unique_ptr<IConsequence> callback) : CNetworkJobWithCB(std::move(callback)) {}

    void Step() override { FinishOk(); }
};
