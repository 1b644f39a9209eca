#pragma once

#include <functional>
#include <string>
#include <vector>

// A private network namespace for tests of the real adapters: a thread of the test enters a namespace of its own,
// where the test adds and removes interfaces and addresses with the "ip" tool without touching the machine's.
// Creating one needs root; where it cannot be made, the tests skip.

namespace test {

// Runs the program `arguments[0]`, looked up on PATH, in the calling thread's network namespace, its standard output
// written to the file `output` when one is named; true when it ended with status 0.
bool Run(std::vector<std::string> arguments, const std::string& output = {});
// Runs "ip" with `arguments` in the calling thread's network namespace; true when it succeeded.
bool Ip(std::vector<std::string> arguments);

// Runs `body` on a thread that lives in a fresh network namespace, once `setup` made its adapters there; false,
// without running it, when the namespace or the adapters cannot be made here. Threads that `body` starts share
// the namespace.
bool RunInNamespace(const std::function<bool()>& setup, const std::function<void()>& body);

// Runs `body` on a thread that lives in a fresh network namespace with two linked virtual Ethernet adapters, v0
// (10.20.0.1 and 10.20.1.1, default route through 10.20.0.2) and v1 (10.20.0.5 and 10.20.1.5); false, without
// running it, when the namespace or the adapters cannot be made here. Threads that `body` starts share the
// namespace.
bool RunWithTwoAdapters(const std::function<void()>& body);

// Runs `body` on a thread that lives in a fresh network namespace whose loopback adapter is up and carries
// multicast, the multicast range routed to it, so that SSDP's searches and answers stay on loopback; false, without
// running it, when that cannot be made here. Threads that `body` starts share the namespace.
bool RunWithMulticastLoopback(const std::function<void()>& body);

}  // namespace test
