#pragma once

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace test {

// A home router for the UPnP tests: Debian's miniupnpd, run in the foreground with the test's own configuration in
// a named network namespace of its own, forwarding through its own nftables chains. Its inside address 10.30.0.1
// faces the calling thread's namespace, which must be a private one (RunInNamespace): there the router adds the
// client's adapter c0 with 10.30.0.2 and makes itself the default gateway. Its outside address 5.6.7.8 sits on a
// virtual adapter that leads nowhere. The daemon is ended and the namespace removed with the object.
class MiniUpnpdGateway {
public:
    static constexpr const char* kInside = "10.30.0.1";
    static constexpr const char* kClient = "10.30.0.2";
    static constexpr const char* kOutside = "5.6.7.8";

    // Starts the router and waits, up to 10 s of real time, until it answers.
    MiniUpnpdGateway();
    ~MiniUpnpdGateway();
    MiniUpnpdGateway(const MiniUpnpdGateway&) = delete;
    MiniUpnpdGateway& operator=(const MiniUpnpdGateway&) = delete;

    // Empty when the router runs; otherwise why it cannot be had here.
    const std::string& Failure() const { return m_failure; }
    // The router's forwarding rules as "nft list ruleset" prints them.
    std::string Ruleset() const;

private:
    std::string Start();
    bool MakeNetwork() const;
    void WriteConfiguration() const;
    bool WaitUntilAnswering();

    const std::string m_namespace;
    TempFolder m_folder;
    bool m_namespaceMade = false;
    std::unique_ptr<ChildProcess> m_daemon;
    std::string m_failure;
};

}  // namespace test
