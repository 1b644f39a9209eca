#pragma once

#include <memory>

#include "audio/CAudioFormat.h"

class CAudioFilter;

// A node of the audio graph. Nodes are held by shared pointer and link to each other by weak pointer, so a chain
// lives exactly as long as whoever owns its nodes.
class CAudioNode {
public:
    virtual ~CAudioNode() = default;
    // Begins producing or passing audio to `destination` in `format`.
    virtual bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) = 0;
    virtual void Stop() = 0;
    // Leaves the graph.
    virtual void Detach() = 0;
    virtual void SetDestination(const std::weak_ptr<CAudioFilter>& destination) = 0;
    virtual bool IsSource() = 0;
};
