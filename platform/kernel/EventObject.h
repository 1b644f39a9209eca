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

    // The socket poller sets the event once `descriptor` shows `events` (poll flags); the flags of the watches not
    // yet fired are kept, so that a wait for the event counts as about to end once the descriptor shows one.
    void Watch(int descriptor, short events);
    void EndWatch(short events);
    bool IsAboutToBeSignalled() const override;

    // Called by SetEvent and ResetEvent after the change, without the kernel mutex: an event shared with other
    // processes tells them here.
    virtual void Publish(bool /*state*/) {}

private:
    bool m_manualReset;
    bool m_state;
    int m_watched = -1;
    short m_watchedEvents = 0;
};

}  // namespace plat::detail
