/*
 * Listens to logind over sd-bus, posts what it hears as window messages and holds a sleep
 * inhibitor on request. Start connects, queues the first requests and then sets up the watch,
 * whose callback ReadBus lets sd-bus call the LogindHandlers functions. These run with m_lock
 * already held, so they use the watcher's state without locking. The reply to the session lookup
 * leads to the subscription for the lock hint, and the reply to Inhibit brings the descriptor that
 * delays sleep.
 */
#include "platform/system/LogindWatcher.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

#include "platform/system/SessionEvents.h"

namespace plat {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// The LockedHint among a PropertiesChanged signal's changed properties, when it is there.
std::optional<bool> ChangedLockedHint(sd_bus_message* message) {
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 ||
        sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) {
        return std::nullopt;
    }
    std::optional<bool> locked;
    while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* name = nullptr;
        int value = 0;
        if (sd_bus_message_read(message, "s", &name) < 0) {
            return std::nullopt;
        }
        // The variant must be consumed on every path, since an entry can be left only once it is
        // read to its end. A hint that is not a boolean fails the read and is skipped like any
        // other property.
        if (std::strcmp(name, "LockedHint") == 0 && sd_bus_message_read(message, "v", "b", &value) >= 0) {
            locked = value != 0;
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return std::nullopt;
        }
        if (sd_bus_message_exit_container(message) < 0) {
            return std::nullopt;
        }
    }
    return locked;
}

std::string ErrorText(const char* step, int code) {
    return std::string(step) + ": " + std::strerror(-code);
}

}  // namespace

// `self` is the LogindWatcher given with the request. The handlers return 0 even for a message
// they cannot read, since sd-bus takes a negative result as an error.
struct LogindHandlers {
    static int OnPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnSession(sd_bus_message* reply, void* self, sd_bus_error* error);
    static int OnSessionProperties(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnInhibitReply(sd_bus_message* message, void* self, sd_bus_error* error);
};

LogindWatcher::LogindWatcher(Post post, std::string busAddress)
    : m_post(std::move(post)), m_address(std::move(busAddress)) {}

LogindWatcher::~LogindWatcher() {
    // The watch goes before the bus that its callback reads, and outside the lock, which that
    // callback takes in ReadBus.
    m_watch.reset();
    const std::lock_guard lock(m_lock);
    sd_bus_flush_close_unref(m_bus);
}

bool LogindWatcher::Start(std::string* error) {
    const std::lock_guard lock(m_lock);
    if (!Connect(error)) {
        // Connect may fail with the bus half set up; the null returned here keeps later calls off
        // it.
        m_bus = sd_bus_flush_close_unref(m_bus);
        return false;
    }
    m_watch = std::make_unique<DescriptorWatch>(std::vector<pollfd>{{sd_bus_get_fd(m_bus), POLLIN, 0}},
                                                [this] { ReadBus(); });
    return true;
}

// Nothing here waits for logind: the subscriptions and the session's lookup are answered on the watch's thread.
bool LogindWatcher::Connect(std::string* error) {
    int code = 0;
    if (m_address.empty()) {
        code = sd_bus_open_system(&m_bus);
    } else if ((code = sd_bus_new(&m_bus)) >= 0 && (code = sd_bus_set_address(m_bus, m_address.c_str())) >= 0 &&
               (code = sd_bus_set_bus_client(m_bus, 1)) >= 0) {
        code = sd_bus_start(m_bus);
    }
    if (code < 0) {
        *error = ErrorText("no system bus", code);
        return false;
    }
    // No slot is asked for, so the subscription lasts as long as the bus and keeps `this` all that
    // time.
    code = sd_bus_match_signal_async(m_bus, nullptr, kLogind, kManagerPath, kManager, "PrepareForSleep",
                                     &LogindHandlers::OnPrepareForSleep, nullptr, this);
    if (code >= 0) {
        code = sd_bus_call_method_async(m_bus, nullptr, kLogind, kManagerPath, kManager, "GetSessionByPID",
                                        &LogindHandlers::OnSession, this, "u", static_cast<std::uint32_t>(::getpid()));
    }
    if (code < 0) {
        *error = ErrorText("no subscription to logind", code);
        return false;
    }
    // The watch polls for input only, so queued requests are written out here.
    sd_bus_flush(m_bus);
    return true;
}

// A process outside any session (a service, a test) hears no lock.
int LogindHandlers::OnSession(sd_bus_message* reply, void* self, sd_bus_error*) {
    auto& watcher = *static_cast<LogindWatcher*>(self);
    const char* path = nullptr;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "o", &path) >= 0) {
        sd_bus_match_signal_async(watcher.m_bus, nullptr, kLogind, path, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", &LogindHandlers::OnSessionProperties, nullptr, &watcher);
    }
    return 0;
}

void LogindWatcher::ReadBus() {
    const std::lock_guard lock(m_lock);
    // One call handles at most one message, and sd-bus may have read several into its own queue,
    // where poll no longer sees them; hence the loop until nothing is left or an error comes.
    while (sd_bus_process(m_bus, nullptr) > 0) {
    }
}

int LogindHandlers::OnPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*) {
    int sleeping = 0;
    if (sd_bus_message_read(message, "b", &sleeping) >= 0) {
        // The post runs with the lock held, so it must not call the watcher's public methods
        // itself: the lock is not recursive and would deadlock.
        static_cast<LogindWatcher*>(self)->m_post(WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND);
    }
    return 0;
}

// Told only when the hint changes: logind repeats the session's properties for other changes too.
int LogindHandlers::OnSessionProperties(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& watcher = *static_cast<LogindWatcher*>(self);
    const std::optional<bool> locked = ChangedLockedHint(message);
    // m_locked starts empty, so the first hint is posted whatever it says: false posts an unlock,
    // a second false nothing, then true a lock.
    if (locked && locked != watcher.m_locked) {
        watcher.m_locked = locked;
        watcher.m_post(WM_WTSSESSION_CHANGE, *locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK);
    }
    return 0;
}

void LogindWatcher::HoldSleepDelay() {
    const std::lock_guard lock(m_lock);
    // Noted even while a request is under way: after hold, release and hold again before the
    // reply, that one reply still serves.
    m_delayWanted = true;
    if (!m_bus || m_delay.IsValid() || m_delayAsked) {
        return;
    }
    m_delayAsked = sd_bus_call_method_async(m_bus, nullptr, kLogind, kManagerPath, kManager, "Inhibit",
                                            &LogindHandlers::OnInhibitReply, this, "ssss", "sleep", "talvik",
                                            "Signing out before the machine sleeps", "delay") >= 0;
    sd_bus_flush(m_bus);
}

void LogindWatcher::ReleaseSleepDelay() {
    const std::lock_guard lock(m_lock);
    // A reply still to come finds this false and keeps no copy of the descriptor, so that
    // inhibitor ends with the message.
    m_delayWanted = false;
    m_delay.Reset();
}

bool LogindWatcher::HoldsSleepDelay() {
    const std::lock_guard lock(m_lock);
    return m_delay.IsValid();
}

// The descriptor is the inhibitor: it lasts while a copy of it is open.
int LogindHandlers::OnInhibitReply(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& watcher = *static_cast<LogindWatcher*>(self);
    // Cleared for an error reply too, so that a later HoldSleepDelay can ask again.
    watcher.m_delayAsked = false;
    int descriptor = -1;
    if (watcher.m_delayWanted && !sd_bus_message_is_method_error(message, nullptr) &&
        sd_bus_message_read(message, "h", &descriptor) >= 0) {
        // The message owns its descriptor and closes it when freed, so a copy is kept.
        // Close-on-exec stops a started program from prolonging the delay, and 3 as the lowest
        // number keeps the copy off the standard streams.
        watcher.m_delay = UniqueFd(::fcntl(descriptor, F_DUPFD_CLOEXEC, 3));
    }
    return 0;
}

}  // namespace plat
