#pragma once

#include "platform/kernel/Kernel.h"

namespace plat::detail {

// An event behind a handle. Its state is read and changed with the kernel mutex held; a manual-reset event stays
// signalled until reset, an auto-reset event releases one wait and resets.
class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool state) : m_manualReset(manualReset), m_state(state) {}

    bool IsSignalled() const override { return m_state; }
    void Consume() override;
    void Set();
    void Reset() { m_state = false; }

    // Called by SetEvent and ResetEvent after the change, without the kernel mutex: an event shared with other
    // processes tells them here.
    virtual void Publish(bool /*state*/) {}

private:
    bool m_manualReset;
    bool m_state;
};

}  // namespace plat::detail
