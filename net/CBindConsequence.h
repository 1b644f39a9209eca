#pragma once

#include <functional>
#include <memory>

#include "net/IConsequence.h"

// Reports to a bound function that only wants to know whether the job succeeded (code 0).
class CBindConsequence : public IConsequence {
public:
    using Function = std::function<void(const std::shared_ptr<CNetworkJob>& job, bool success)>;

    explicit CBindConsequence(Function function);
    void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override;

private:
    Function m_function;
};
