#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/CNetworkJobWithCB.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/service/LocalLoginServer.h"

namespace test {

// The load-server requests against the local service's login servers, the first of them the list's current address.
class LoadServerTest : public CommandTest {
protected:
    using Answer = LocalLoginServer::CommandAnswer;

    // The load servers, in this order.
    void UseServers(const std::vector<CNetworkLocation>& servers);

    // Posts `job` and waits until it reported, the clock keeping pace with the servers; its code.
    int Run(const std::shared_ptr<CNetworkJobWithCB>& job);
    // The same for a job that waits `silentMs` for a silent server once `server` has its `command` request.
    int Outwait(const std::shared_ptr<CNetworkJobWithCB>& job, LocalLoginServer& server, const std::string& command,
                std::uint64_t silentMs);
    // The time between `start` and the last completion.
    std::uint64_t Took(std::uint64_t start) const { return Completions().back().tick - start; }

    static std::vector<ServiceMessage> Received(LocalLoginServer& server, const std::string& command);
    static std::wstring AddressOf(LocalLoginServer& server);

    LocalLoginServer m_third{m_config};
};

}  // namespace test
