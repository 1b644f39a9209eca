#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/SerialPorts.h"

namespace test {

// Serial ports a test scripts (installed as the layer's ports by ScopedSerial). Each port has one set of modem
// lines (TIOCM_* bits) that every open handle of it shares: the test sets the input lines, the code under test the
// output lines, and the test reads back what was requested. Opening a port raises RTS and DTR, as opening a tty
// does.
class ScriptedSerial : public plat::SerialBackend {
public:
    void Add(const std::string& path, const std::string& friendlyName = {});
    // Sets or clears lines as the device would drive them.
    void SetLines(const std::string& path, int lines, bool on);
    // Opens of the port fail with `error`; 0 lets them succeed again.
    void FailOpens(const std::string& path, int error);
    // Reads of the lines of every handle fail while set.
    void FailReads(const std::string& path, bool fail);

    int Lines(const std::string& path);
    std::size_t Opens(const std::string& path);
    // The line changes requested of the port, over all its handles.
    std::size_t Requests(const std::string& path);

    std::vector<plat::SerialPortInfo> List() override;
    std::unique_ptr<plat::SerialPort> Open(const std::string& path) override;

private:
    struct State {
        std::string friendlyName;
        int lines = 0;
        int openError = 0;
        bool failReads = false;
        std::size_t opens = 0;
        std::size_t requests = 0;
    };
    class Port;

    std::mutex m_mutex;
    std::map<std::string, State> m_ports;
};

// Scripted ports in place of the machine's for the lifetime of a scope.
class ScopedSerial {
public:
    ScopedSerial();
    ~ScopedSerial();
    ScopedSerial(const ScopedSerial&) = delete;
    ScopedSerial& operator=(const ScopedSerial&) = delete;

    ScriptedSerial* operator->() const { return m_ports.get(); }

private:
    std::shared_ptr<ScriptedSerial> m_ports;
};

}  // namespace test
