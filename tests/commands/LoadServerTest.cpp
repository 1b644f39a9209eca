/*
 * Gives the load-server tests their list of servers and the calls that post a job, wait until it
 * has reported and return its code.
 */
#include "tests/commands/LoadServerTest.h"

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"

namespace test {

// The first server becomes the list's current one and the others join as downloaded, so `servers`
// must not be empty.
void LoadServerTest::UseServers(const std::vector<CNetworkLocation>& servers) {
    m_login.UseServers(servers.front(), std::nullopt);
    m_login.servers->GetLoadServerManager()->SetDownloaded(
        servers.front(), std::vector<CNetworkLocation>(servers.begin() + 1, servers.end()), false);
}

int LoadServerTest::Run(const std::shared_ptr<CNetworkJobWithCB>& job) {
    // Counted before posting, so a job that reports at once is not missed.
    const std::size_t before = Completions().size();
    Post(job);
    EXPECT_TRUE(WaitForCompletions(before + 1));
    return job->GetResult();
}

int LoadServerTest::Outwait(const std::shared_ptr<CNetworkJobWithCB>& job, LocalLoginServer& server,
                            const std::string& command, std::uint64_t silentMs) {
    const std::size_t before = Completions().size();
    // Earlier requests for the command don't count: the silence starts only when this job's own
    // has arrived.
    const std::size_t asked = server.Requests(command);
    Post(job);
    EXPECT_TRUE(OutwaitSilence([&] { return server.Requests(command) > asked; }, silentMs, before + 1));
    return job->GetResult();
}

std::vector<ServiceMessage> LoadServerTest::Received(LocalLoginServer& server, const std::string& command) {
    return WithCommand(server.Host().Received(), command);
}

std::wstring LoadServerTest::AddressOf(LocalLoginServer& server) {
    return Utf8ToWide(FormatAddress(server.TcpAddress(), 0, false, true));
}

}  // namespace test
