#include "platform/kernel/BlockedThreads.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace plat::detail {
namespace {

struct Census {
    std::vector<Waiter*> blocked;
    std::size_t started = 0;
    std::size_t startedBlocked = 0;
};

// Never destroyed, like the kernel mutex: detached threads may block while static objects are torn down at exit.
Census& TheCensus() {
    static auto* census = new Census;
    return *census;
}

thread_local bool t_started = false;

// Whether a descriptor that a wait watches has something to read (or has ended), as the socket poller would see it.
bool IsReadable(int descriptor) {
    if (descriptor < 0) {
        return false;
    }
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

// Whether the poller's thread is about to wake the waiter: a descriptor it waits for, or one that sets an object it
// waits for, is ready already.
bool IsAboutToBeWoken(const Waiter& waiter) {
    if (IsReadable(waiter.readable)) {
        return true;
    }
    return waiter.objects && std::any_of(waiter.objects->begin(), waiter.objects->end(),
                                         [](const Waitable* object) { return object->IsAboutToBeSignalled(); });
}

// Takes a waiter off the blocked list; nothing when it was woken already.
void Unblock(Waiter& waiter) {
    if (!waiter.blocked) {
        return;
    }
    Census& census = TheCensus();
    waiter.blocked = false;
    std::erase(census.blocked, &waiter);
    if (waiter.started) {
        --census.startedBlocked;
    }
}

}  // namespace

void Block(std::unique_lock<std::mutex>& lock, Waiter& waiter, std::uint64_t deadline) {
    IClock& clock = GetClock();
    if (deadline != kNoDeadline && clock.TickMs() >= deadline) {
        return;
    }
    Census& census = TheCensus();
    waiter.blocked = true;
    waiter.deadline = deadline;
    waiter.started = t_started;
    census.blocked.push_back(&waiter);
    if (waiter.started) {
        ++census.startedBlocked;
    }
    BlockedChanged().notify_all();
    clock.WaitUntil(lock, waiter.cv, deadline);
    Unblock(waiter);
}

void Wake(Waiter& waiter) {
    Unblock(waiter);
    waiter.cv.notify_one();
}

void WakeDue(std::uint64_t tick) {
    std::vector<Waiter*> due;
    for (Waiter* waiter : TheCensus().blocked) {
        if (waiter->deadline <= tick) {
            due.push_back(waiter);
        }
    }
    for (Waiter* waiter : due) {
        Wake(*waiter);
    }
}

std::uint64_t EarliestDeadline() {
    std::uint64_t earliest = kNoDeadline;
    for (const Waiter* waiter : TheCensus().blocked) {
        earliest = std::min(earliest, waiter->deadline);
    }
    return earliest;
}

std::size_t CountTimedWaits() {
    const auto& blocked = TheCensus().blocked;
    return static_cast<std::size_t>(std::count_if(
        blocked.begin(), blocked.end(), [](const Waiter* waiter) { return waiter->deadline != kNoDeadline; }));
}

void CountStartedThread() {
    ++TheCensus().started;
}

void CountEndedThread() {
    --TheCensus().started;
    BlockedChanged().notify_all();
}

void MarkThisThreadStarted() {
    t_started = true;
}

bool AllStartedThreadsBlocked() {
    const Census& census = TheCensus();
    return census.startedBlocked == census.started &&
           std::none_of(census.blocked.begin(), census.blocked.end(),
                        [](const Waiter* waiter) { return waiter->started && IsAboutToBeWoken(*waiter); });
}

std::condition_variable& BlockedChanged() {
    static auto* changed = new std::condition_variable;
    return *changed;
}

}  // namespace plat::detail
