#pragma once

#include "audio/CAudioNode.h"

// The first node of a capture chain: a device or a file that produces audio.
class CAudioSource : public CAudioNode {
public:
    void Detach() override { Stop(); }
    bool IsSource() override { return true; }
    // Produces one buffer now and pushes it downstream; a source with a thread of its own does nothing here.
    virtual void Fetch() = 0;
    virtual bool IsOpen() = 0;
};
