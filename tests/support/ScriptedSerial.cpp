/*
 * Plays serial ports whose modem lines, failures and counters live in one map by path, guarded by
 * one mutex. Open hands out a handle that keeps only the path and a reference to its owner, so
 * handles of the same port see each other's changes and the test's at once. The owner has to
 * outlive the handles.
 */
#include "tests/support/ScriptedSerial.h"

#include <sys/ioctl.h>

#include <cerrno>

namespace test {

class ScriptedSerial::Port : public plat::SerialPort {
public:
    Port(ScriptedSerial& owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}

    bool SetLines(int lines) override { return Change(lines, true); }
    bool ClearLines(int lines) override { return Change(lines, false); }

    bool GetLines(int& lines) override {
        std::lock_guard lock(m_owner.m_mutex);
        const State& state = m_owner.m_ports[m_path];
        // Checked on each read, so a failure switched on by the test also reaches handles opened
        // earlier.
        if (state.failReads) {
            errno = EIO;
            return false;
        }
        lines = state.lines;
        return true;
    }

private:
    bool Change(int lines, bool on) {
        std::lock_guard lock(m_owner.m_mutex);
        State& state = m_owner.m_ports[m_path];
        // Counts the call, not its effect: setting a line that is already up adds one too.
        ++state.requests;
        // Only the named bits change: clearing 2 from 6 leaves 4, and setting 2 again gives 6.
        state.lines = on ? state.lines | lines : state.lines & ~lines;
        return true;
    }

    ScriptedSerial& m_owner;
    const std::string m_path;
};

void ScriptedSerial::Add(const std::string& path, const std::string& friendlyName) {
    std::lock_guard lock(m_mutex);
    // Adding a known path only renames it; its lines and counters stay.
    m_ports[path].friendlyName = friendlyName;
}

void ScriptedSerial::SetLines(const std::string& path, int lines, bool on) {
    std::lock_guard lock(m_mutex);
    // Unlike Add, at() does not create a port: an unknown path throws std::out_of_range. Driving
    // lines from here does not count as a request.
    State& state = m_ports.at(path);
    state.lines = on ? state.lines | lines : state.lines & ~lines;
}

void ScriptedSerial::FailOpens(const std::string& path, int error) {
    std::lock_guard lock(m_mutex);
    m_ports.at(path).openError = error;
}

void ScriptedSerial::FailReads(const std::string& path, bool fail) {
    std::lock_guard lock(m_mutex);
    m_ports.at(path).failReads = fail;
}

int ScriptedSerial::Lines(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_ports.at(path).lines;
}

std::size_t ScriptedSerial::Opens(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_ports.at(path).opens;
}

std::size_t ScriptedSerial::Requests(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_ports.at(path).requests;
}

std::vector<plat::SerialPortInfo> ScriptedSerial::List() {
    std::lock_guard lock(m_mutex);
    std::vector<plat::SerialPortInfo> ports;
    // Ports come in the order of their paths, including those whose opens are set to fail.
    for (const auto& [path, state] : m_ports) {
        ports.push_back({path, state.friendlyName});
    }
    return ports;
}

std::unique_ptr<plat::SerialPort> ScriptedSerial::Open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(path);
    if (it == m_ports.end() || it->second.openError != 0) {
        // The caller learns the reason from errno, as after a failed open(2). Failed opens are not
        // counted and leave the lines alone.
        errno = it == m_ports.end() ? ENOENT : it->second.openError;
        return nullptr;
    }
    ++it->second.opens;
    // As a tty's open does.
    it->second.lines |= TIOCM_RTS | TIOCM_DTR;
    return std::make_unique<Port>(*this, path);
}

ScopedSerial::ScopedSerial() : m_ports(std::make_shared<ScriptedSerial>()) {
    plat::SetSerialBackend(m_ports);
}

ScopedSerial::~ScopedSerial() {
    plat::SetSerialBackend(nullptr);
}

}  // namespace test
