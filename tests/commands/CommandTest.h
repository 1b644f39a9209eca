#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "net/IConsequence.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/service/ContactCommands.h"
#include "tests/support/service/SubscriptionCommands.h"

namespace test {

// The JSON value of a text that must parse strictly (a test failure otherwise).
Json::Value ParsedJson(const std::string& text);
// `length` bytes that deflate to a little more than their length, as the service's replies are deflated.
std::string IncompressibleBytes(std::size_t length);
// `length` letters and digits, safe inside a JSON text, that deflate to no less than three quarters of their length.
std::string IncompressibleText(std::size_t length);

// The end of one command as its completion callback saw it: the code, the time on the clock, and how many media
// keys the controller had been handed by then.
struct Completion {
    int code = -1;
    std::uint64_t tick = 0;
    std::size_t mediaKeys = 0;
};

// The commands of a signed-in alice against the local service: the supernode answers the contact and channel commands
// and the subscription family in the name of the network's dispatch account, which the client knows with its key; two
// login servers stand as the load servers; the controller's network job runner steps what is posted to it. The
// contact list holds the channel "news" and the dispatch account.
class CommandTest : public LinkTest {
protected:
    CommandTest();
    ~CommandTest() override;

    // A completion callback that records into Completions().
    std::unique_ptr<IConsequence> Record();
    std::vector<Completion> Completions() const;

    // Posts `job` to the runner.
    void Post(const std::shared_ptr<CNetworkJob>& job);
    // Waits until `count` completions were recorded, the clock keeping pace with the service's real time.
    bool WaitForCompletions(std::size_t count = 1);
    // The same, the clock running ahead whenever every thread of the layer is idle: only for waits in which nothing
    // is to come from the service, whose answers come in real time.
    bool RunOutCompletions(std::size_t count = 1, std::uint64_t limitMs = 120000);
    // Outwaits a silent party: waits with the clock keeping pace until `asked` holds (the party has the request), moves
    // the clock by `ms` in one step, and waits again with the clock keeping pace for `count` completions.
    bool OutwaitSilence(const std::function<bool()>& asked, std::uint64_t ms, std::size_t count = 1);

    // The current supernode: the service's UDP address, or its TCP address.
    void UseUdpSupernode();
    void UseTcpSupernode();
    // Starts the link with UDP usable, as a signed-in session has it.
    void StartSession();

    // The requests of `command` that the supernode received.
    std::vector<ServiceMessage> Requests(const std::string& command) const;

    LoginServices m_login{m_client};
    const ServiceConfig& m_config = m_login.config;
    ContactCommands m_commands{m_service.Host(), m_config};
    SubscriptionCommands m_subscriptions{m_service.Host(), m_config};
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch;
    std::shared_ptr<BUDDY_::CChannel> m_news;
    RunnerOnExecutor m_runner;

private:
    class Recorder;

    mutable std::mutex m_mutex;
    std::vector<Completion> m_completions;
};

}  // namespace test
