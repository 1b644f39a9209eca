/*
 * Runs a private dbus-daemon and answers on it as org.freedesktop.login1 through sd-bus. The
 * constructor connects, claims the name and registers the method table; calls then reach the
 * static handlers when ServeUntil processes the connection. The handlers record what they saw in
 * the object, which the test reads back between calls.
 */
#include "tests/support/LogindStandIn.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace test {

namespace {

constexpr const char* kManagerPath = "/org/freedesktop/login1";

}  // namespace

LogindStandIn::LogindStandIn()
    : m_daemon(std::make_unique<ChildProcess>(
          std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"})),
      m_address(m_daemon->ReadLine()) {
    // sd-bus keeps a pointer to the table for as long as the object is registered.
    static const sd_bus_vtable kManager[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetSessionByPID", "u", "o", &LogindStandIn::OnGetSession, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Inhibit", "ssss", "h", &LogindStandIn::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
        SD_BUS_VTABLE_END,
    };
    if (m_address.empty() || sd_bus_new(&m_bus) < 0) {
        return;
    }
    // Being a bus client makes sd-bus send the Hello that a message daemon expects first. The
    // table is registered last, so a failure in this chain leaves m_object null, and IsReady turns
    // false once m_bus is cleared.
    if (sd_bus_set_address(m_bus, m_address.c_str()) < 0 || sd_bus_set_bus_client(m_bus, 1) < 0 ||
        sd_bus_start(m_bus) < 0 || sd_bus_request_name(m_bus, "org.freedesktop.login1", 0) < 0 ||
        sd_bus_add_object_vtable(m_bus, &m_object, kManagerPath, "org.freedesktop.login1.Manager", kManager, this) <
            0) {
        m_bus = sd_bus_flush_close_unref(m_bus);
    }
}

LogindStandIn::~LogindStandIn() {
    sd_bus_slot_unref(m_object);
    sd_bus_flush_close_unref(m_bus);
}

void LogindStandIn::SendPrepareForSleep(bool sleeping) {
    sd_bus_emit_signal(m_bus, kManagerPath, "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                       static_cast<int>(sleeping));
    // Emitting may only queue the signal; the flush sends it now rather than during the next
    // ServeUntil.
    sd_bus_flush(m_bus);
}

void LogindStandIn::SendLockedHint(bool locked) {
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(m_bus, &signal, kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    sd_bus_message_append(signal, "s", "org.freedesktop.login1.Session");
    // The 2 counts the dictionary entries that follow, each a name, a type and a value. The empty
    // array after it says that no property was invalidated.
    sd_bus_message_append(signal, "a{sv}", 2, "Active", "b", 1, "LockedHint", "b", static_cast<int>(locked));
    sd_bus_message_append(signal, "as", 0);
    sd_bus_send(m_bus, signal, nullptr);
    sd_bus_message_unref(signal);
    sd_bus_flush(m_bus);
}

bool LogindStandIn::ServeUntil(const std::function<bool()>& done, int limitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        while (sd_bus_process(m_bus, nullptr) > 0) {
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= limit) {
            return false;
        }
        // The wait is in microseconds, so even on a silent bus `done` and the limit are looked at
        // again after about 10 ms.
        sd_bus_wait(m_bus, 10000);
    }
}

bool LogindStandIn::InhibitorHeld() const {
    pollfd end{m_inhibitor.Get(), POLLIN, 0};
    // With a zero timeout, poll returns 0 while a writing end is open and nothing was written. A
    // hangup is reported without being asked for and makes it return 1.
    return m_inhibitor.IsValid() && ::poll(&end, 1, 0) == 0;
}

int LogindStandIn::OnGetSession(sd_bus_message* call, void* self, sd_bus_error*) {
    ++static_cast<LogindStandIn*>(self)->m_sessionLookups;
    return sd_bus_reply_method_return(call, "o", kSessionPath);
}

// The client gets the pipe's writing end; once every copy of it is closed, the reading end kept here hangs up.
int LogindStandIn::OnInhibit(sd_bus_message* call, void* self, sd_bus_error*) {
    auto& standIn = *static_cast<LogindStandIn*>(self);
    const char* what = nullptr;
    const char* who = nullptr;
    const char* why = nullptr;
    const char* mode = nullptr;
    int ends[2];
    if (sd_bus_message_read(call, "ssss", &what, &who, &why, &mode) < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        return -EINVAL;
    }
    ++standIn.m_inhibits;
    standIn.m_lastInhibit = std::string(what) + " " + mode;
    standIn.m_inhibitor.Reset(ends[0]);
    // sd-bus duplicates the descriptor into the reply, so the local copy has to be closed
    // afterwards; left open, it would keep InhibitorHeld true after the client let go.
    const int result = sd_bus_reply_method_return(call, "h", ends[1]);
    ::close(ends[1]);
    return result;
}

}  // namespace test
