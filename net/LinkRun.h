#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/CDuplicateFilter.h"
#include "net/CReceiveContext.h"

class CConnectionSubscription;

namespace Crypt {
class CRsa;
}

// One run of the supernode link, from a start to its stop: the run's stop flag, what the start gave it, and the
// state its receiving thread reads and keeps. Each thread of the run holds it to its end, so that a thread that
// outlives its stop works on its own run alone while the next run begins afresh.
struct LinkRun {
    LinkRun(std::shared_ptr<std::atomic<bool>> stop, CConnectionSubscription* subscription,
            std::shared_ptr<Crypt::CRsa> keyPair);

    bool IsStopped() const { return stop->load(); }

    // Shared with the link, which raises it to stop the run.
    const std::shared_ptr<std::atomic<bool>> stop;
    // Not owned; called only while the run is not stopped.
    CConnectionSubscription* const subscription;
    const std::shared_ptr<Crypt::CRsa> keyPair;

    // The receiving thread's alone.
    CReceiveContext pipeContext;
    // The pipe connection the context reads (the pipe's generation); a new connection starts the context over.
    std::uint64_t pipeGeneration = 0;
    std::vector<std::uint8_t> readBuffer;
    CDuplicateFilter filter;
};
