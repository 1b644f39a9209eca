#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedFd.h"

namespace test {

// A private message bus (a dbus-daemon of the test's own) on which the test plays logind: it owns
// "org.freedesktop.login1", answers GetSessionByPID with one session and Inhibit with a pipe whose other end it keeps,
// and sends the sleep and lock signals the test asks for. Its connection is served only on the test's thread, inside
// ServeUntil.
class LogindStandIn {
public:
    static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_31";

    LogindStandIn();
    ~LogindStandIn();
    LogindStandIn(const LogindStandIn&) = delete;
    LogindStandIn& operator=(const LogindStandIn&) = delete;

    // False when the bus or the name could not be had.
    bool IsReady() const { return m_bus != nullptr; }
    const std::string& Address() const { return m_address; }

    void SendPrepareForSleep(bool sleeping);
    void SendLockedHint(bool locked);
    // Answers the bus until `done` holds or `limitMs` of real time passed (a limit for a fault, not a wait).
    bool ServeUntil(const std::function<bool()>& done, int limitMs = 10000);

    // How often a client looked up its session: its subscription to the sleep signal, asked for before, is in place
    // once it did.
    int SessionLookups() const { return m_sessionLookups; }
    // The inhibitors asked for: how many, the last one's what and mode.
    int InhibitCount() const { return m_inhibits; }
    const std::string& LastInhibit() const { return m_lastInhibit; }
    // Whether the client still holds the last inhibitor it was given.
    bool InhibitorHeld() const;

private:
    static int OnGetSession(sd_bus_message* call, void* self, sd_bus_error* error);
    static int OnInhibit(sd_bus_message* call, void* self, sd_bus_error* error);

    std::unique_ptr<ChildProcess> m_daemon;
    std::string m_address;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_object = nullptr;
    int m_sessionLookups = 0;
    int m_inhibits = 0;
    std::string m_lastInhibit;
    ScopedFd m_inhibitor;
};

}  // namespace test
