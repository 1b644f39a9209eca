#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kernel/DescriptorWatch.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/ui/Messages.h"

struct sd_bus;

namespace plat {

// The machine's sleep and wake and the user's session locked and unlocked, as logind tells them on the system bus,
// handed on as the main window's messages: PrepareForSleep(true) as WM_POWERBROADCAST with PBT_APMSUSPEND, (false)
// with PBT_APMRESUMESUSPEND; a change of the session's LockedHint as WM_WTSSESSION_CHANGE with WTS_SESSION_LOCK or
// WTS_SESSION_UNLOCK. It can hold a "delay" sleep inhibitor, so that the machine waits for the client's sign-out
// before it sleeps (logind waits at most its InhibitDelayMaxSec).
//
// Threads: the bus is read on a plain thread of its own (blocked in poll), which calls `post`; every use of the
// connection is under one lock, so the other calls may come from any thread and never wait for logind.
class LogindWatcher {
public:
    using Post = std::function<void(UINT message, WPARAM event)>;

    // `busAddress` empty: the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else its standard socket).
    explicit LogindWatcher(Post post, std::string busAddress = {});
    ~LogindWatcher();
    LogindWatcher(const LogindWatcher&) = delete;
    LogindWatcher& operator=(const LogindWatcher&) = delete;

    // Connects and subscribes (the session's lock only where the process belongs to a session), without waiting for
    // logind. False, with the reason in `error`, when there is no bus to watch.
    bool Start(std::string* error);
    // Takes the inhibitor unless one is held or asked for.
    void HoldSleepDelay();
    // Lets the machine sleep: the inhibitor held, or the one still asked for once it comes, is given back.
    void ReleaseSleepDelay();
    // Whether logind's inhibitor is held now (it comes a moment after HoldSleepDelay).
    bool HoldsSleepDelay();

private:
    // The bus's handlers, which need the bus library's own types.
    friend struct LogindHandlers;

    bool Connect(std::string* error);
    void ReadBus();

    const Post m_post;
    const std::string m_address;
    std::mutex m_lock;
    sd_bus* m_bus = nullptr;
    std::optional<bool> m_locked;
    bool m_delayWanted = false;
    bool m_delayAsked = false;
    UniqueFd m_delay;
    std::unique_ptr<DescriptorWatch> m_watch;
};

}  // namespace plat
