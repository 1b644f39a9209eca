#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/CLock.h"

class CClient;

// The channels to look at again ten seconds after a pushed status reached them while the client runs as a radio
// gateway, so that a gateway without a user at the keyboard stays in its channels: a due channel that is neither
// online (2) nor connecting (6) is connected again. Items are named by their keys; due times are whole seconds of
// wall time. Owned by the controller for the process's life.
//
// Schedule is called on the supernode link's receiving thread, Clear on the thread that sets the session state,
// ProcessDue on the controller's thread that runs the self-check. The lock guards the schedule alone: the contact
// list and the controller are called after it is released, so that the controller may schedule again.
class CChannelRecheckQueue {
public:
    explicit CChannelRecheckQueue(CClient* client);

    // Checks the item `key` names ten seconds from now, in place of an earlier check of it.
    void Schedule(const std::string& key);
    // Connects every due channel that is still not online; drops due keys whose item is gone or no channel.
    void ProcessDue();
    // At sign-out.
    void Clear();

    static constexpr std::int64_t kDelaySeconds = 10;

private:
    std::vector<std::string> TakeDue();

    CClient* const m_client;
    THREAD_MISC::CLock m_lock;
    // Due times by item key; guarded by m_lock.
    std::map<std::string, std::int64_t> m_due;
    // Whether the schedule is empty, read without the lock.
    std::atomic<bool> m_idle = true;
};
