/*
 * Sets up a signed-in client against the local service and gives the command tests their waits and
 * records. The constructor fills the recording client with what commands ask the controller for:
 * list, dispatch account, link, keys, certificate and supernode. Jobs posted by a test or by the
 * code under test go to the same runner, and their completion callbacks append to a list under a
 * mutex, which the waits poll.
 */
#include "tests/commands/CommandTest.h"

#include <random>

#include "foundation/NetworkAddressText.h"
#include "net/CNetworkDispatcher.h"
#include "platform/system/Json.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {

Json::Value ParsedJson(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(plat::ParseJson(text, value, nullptr, plat::JsonSyntax::kStrict)) << text;
    return value;
}

std::string IncompressibleBytes(std::size_t length) {
    // The fixed seed gives the same bytes in every run, so sizes after deflating do not vary.
    std::mt19937 random(1);
    std::string bytes(length, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::string IncompressibleText(std::size_t length) {
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    std::string text = IncompressibleBytes(length);
    for (auto& c : text) {
        // There are 64 letters and 256 is a multiple of 64, so the remainder favours none. Each
        // character carries 6 random bits in 8, which is why deflating cannot save more than about
        // a quarter.
        c = kLetters[static_cast<unsigned char>(c) % kLetters.size()];
    }
    return text;
}

class CommandTest::Recorder : public IConsequence {
public:
    explicit Recorder(CommandTest& test) : m_test(test) {}

    void Invoke(const std::shared_ptr<CNetworkJob>&, int code) override {
        // The clock and the key count are read before the lock is taken, so the mutex guards
        // nothing but the list.
        const Completion completion{code, m_test.Now(), m_test.m_client.Calls("SetMediaKey")};
        std::lock_guard lock(m_test.m_mutex);
        m_test.m_completions.push_back(completion);
    }

private:
    CommandTest& m_test;
};

CommandTest::CommandTest()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_dispatch(m_list->NewBuddy(L"dispatch")),
      m_news(m_list->NewChannel(L"news")) {
    m_list->Reset(true);
    m_list->AddItem(m_news);
    // The client gets just the public half; the service's configuration keeps the whole key.
    m_dispatch->SetPublicKey(PublicHalf(*m_config.KeyOf("dispatch")));
    m_client.SetResult("GetBuddyList", m_list);
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    m_client.SetResult("GetSocketDispatcher", m_link);
    m_client.SetResult("GetLoginServerKey", m_config.LoginKey());
    m_client.SetOut("GetLoginServerKey", 2);
    // The process's TLS context is made by the first connection that asks, so every test hands out the same CA.
    const std::string& ca = TestCertificateAuthority::Trusted().CertificatePem();
    m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(ca.begin(), ca.end()));
    m_client.On("PostNetworkJob", [this](const std::shared_ptr<CNetworkJob>& job) {
        Post(job);
        return true;
    });
    UseUdpSupernode();
}

CommandTest::~CommandTest() {
    // The runner must stop here, while the fixture is whole: the mutex and the completions are
    // declared after it and so destroyed before it, and a job that ended later would record into
    // them.
    m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done); });
}

std::unique_ptr<IConsequence> CommandTest::Record() {
    return std::make_unique<Recorder>(*this);
}

std::vector<Completion> CommandTest::Completions() const {
    std::lock_guard lock(m_mutex);
    return m_completions;
}

void CommandTest::Post(const std::shared_ptr<CNetworkJob>& job) {
    m_runner.Runner()->AddJob(job);
}

bool CommandTest::WaitForCompletions(std::size_t count) {
    return WaitForLink([&] { return Completions().size() >= count; });
}

bool CommandTest::RunOutCompletions(std::size_t count, std::uint64_t limitMs) {
    return CycleUntil([&] { return Completions().size() >= count; }, limitMs);
}

bool CommandTest::OutwaitSilence(const std::function<bool()>& asked, std::uint64_t ms, std::size_t count) {
    if (!WaitForLink(asked)) {
        return false;
    }
    // The clock moves once the request has arrived; moved earlier, the time would count against a
    // step before it, such as connecting.
    AdvanceBy(ms);
    return WaitForCompletions(count);
}

void CommandTest::UseUdpSupernode() {
    m_client.SetResult("GetCurrentSupernode", test::UdpLocationOf(m_service.UdpAddress()));
}

void CommandTest::UseTcpSupernode() {
    m_client.SetResult("GetCurrentSupernode", test::TcpLocationOf(m_service.TcpAddress(), 0));
}

void CommandTest::StartSession() {
    // A failed assertion leaves this function but not the test that called it.
    ASSERT_TRUE(StartLink());
    MakeUdpReliable();
}

std::vector<ServiceMessage> CommandTest::Requests(const std::string& command) const {
    return WithCommand(m_service.Received(), command);
}

}  // namespace test
