#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/CLock.h"

class CClient;
class CNetworkJob;
class IPostage;

// The postage queue: it starts an item's first attempt when the item is posted, keeps the item while it is pending,
// starts at most one due retry per step (the oldest due item first), and drops delivered and given-up items at the
// next step, telling their owners. The controller owns one and replaces it at start-up, sign-in and sign-out, so that
// items still pending go with the old office untold.
//
// Post runs on the thread of the controller operation that posts (the UI thread, or the network job runner's for a
// voice resend); Step on one thread, the UI thread, once a second; attempts end on the runner's thread. The lock
// guards the list alone: owners are told, jobs built and handed to the runner after it is released, so that an owner
// that posts again, or a job that calls back, never waits on it.
class CPostOffice {
public:
    explicit CPostOffice(CClient* client);
    ~CPostOffice();
    CPostOffice(const CPostOffice&) = delete;
    CPostOffice& operator=(const CPostOffice&) = delete;

    // Starts the item's first attempt on the controller's network job runner and keeps the item; false, keeping
    // nothing, when there is no runner or the item cannot build its job.
    bool Post(const std::shared_ptr<IPostage>& item);
    // One pass: tells the owners of the items that left, in posting order, and starts the oldest due retry.
    void Step();

    // How many items the office holds.
    std::size_t Count() const;

private:
    std::vector<std::shared_ptr<IPostage>> TakeEnded();
    std::shared_ptr<IPostage> FirstDue() const;

    CClient* const m_client;
    mutable THREAD_MISC::CLock m_lock;
    // In posting order; guarded by m_lock.
    std::vector<std::shared_ptr<IPostage>> m_items;
};
