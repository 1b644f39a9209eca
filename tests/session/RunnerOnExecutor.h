#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "net/CNetworkDispatcher.h"

namespace test {

// A network job runner looping on an executor of its own from construction, as the controller's runners do.
class RunnerOnExecutor {
public:
    // Waits until its condition holds, letting the test's clock move meanwhile.
    using Wait = std::function<bool(const std::function<bool()>& done)>;

    explicit RunnerOnExecutor(std::shared_ptr<CNetworkDispatcher> runner = std::make_shared<CNetworkDispatcher>())
        : m_runner(std::move(runner)) {
        m_executor.Post(m_runner);
        EXPECT_TRUE(m_executor.Start());
    }

    const std::shared_ptr<CNetworkDispatcher>& Runner() const { return m_runner; }

    // Lets the loop cancel what it holds and end, then stops the executor.
    void Stop(const Wait& wait) {
        m_runner->SetExiting();
        EXPECT_TRUE(wait([&] { return m_executor.IsIdle(); }));
        m_executor.Stop(true);
    }

private:
    CLogger m_logger;
    ASYNC::CAsyncExecutor m_executor{&m_logger};
    std::shared_ptr<CNetworkDispatcher> m_runner;
};

}  // namespace test
