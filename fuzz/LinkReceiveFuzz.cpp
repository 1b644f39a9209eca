// The supernode link's receive path: datagrams of any content ("SN", "AL ", relay echoes, envelopes with
// confirmations, routes, keep-alive envelopes, media frames and commands) reach a running link on loopback from the
// supernode's address, the relay's or a stranger's. The input gives up to four datagrams, each a source byte and a
// record. None may crash, and what a stranger sends never counts as the service's: it answers no keep-alive, notes
// no "AL", makes no datagram path reliable, passes no media as the service's, and is confirmed to the stranger alone.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <json/value.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "net/CConnectionSubscription.h"
#include "net/CDispatcher.h"
#include "net/CNetworkLocation.h"
#include "tests/support/RecordingClient.h"

namespace {

enum Source : std::uint8_t { kSupernode, kRelay, kStranger, kSources };

constexpr std::size_t kMostDatagrams = 4;

// A datagram socket of its own on loopback.
class Endpoint {
public:
    Endpoint() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof m_address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length) != 0) {
            fuzz::Fail("no loopback socket", "");
        }
    }
    ~Endpoint() { ::close(m_fd); }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    void SendTo(const std::string& bytes, const sockaddr_in& to) const {
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Reads what has come; true when a confirmation was among it.
    bool DrainConfirmations() const {
        bool confirmed = false;
        std::array<char, 65536> buffer{};
        for (ssize_t count = 0; (count = ::recv(m_fd, buffer.data(), buffer.size(), 0)) >= 0;) {
            confirmed = confirmed || std::string_view(buffer.data(), static_cast<std::size_t>(count))
                                         .starts_with("MB\nct:confirm\n");
        }
        return confirmed;
    }
    CNetworkLocation Location() const {
        CNetworkLocation location;
        location.address = m_address;
        return location;
    }
    const sockaddr_in& Address() const { return m_address; }

private:
    int m_fd;
    sockaddr_in m_address{};
};

// What the link hands on: the newest mark, and whether media from `stranger` passed as the service's. Called on the
// link's receiving thread.
class FuzzSubscription : public CConnectionSubscription {
public:
    void OnCommand(const std::shared_ptr<CConnection>&, const std::shared_ptr<CPacketInfo>&,
                   const Json::Value& command) override {
        const Json::Value& number = command.isObject() ? command["mark"] : Json::Value::nullSingleton();
        if (number.isUInt() && command["token"] == token) {
            std::lock_guard lock(m_mutex);
            m_mark = number.asUInt();
            m_changed.notify_all();
        }
    }
    void OnTunnelPacket(const std::string&, const std::string&, const SharedBytes&, std::size_t, int,
                        const MediaSource& source) override {
        if (source.fromService && source.address.sin_port == stranger.sin_port &&
            source.address.sin_addr.s_addr == stranger.sin_addr.s_addr) {
            strangerMediaAsService = true;
        }
    }
    void OnSupernodeLost() override {}
    void OnSupernodeClosed() override {}
    void OnDisconnected(bool) override {}
    void OnSupernodeUnresponsive() override {}
    bool OnPeerLocation(const std::string&, sockaddr_in&) override { return false; }
    void GetMessageList(std::vector<int>&) override {}
    void PauseRelayKeepAlive() override {}
    void ResumeRelayKeepAlive() override {}
    void ClosePipeSocket() override {}
    void SetPortMappings(const std::vector<CPortBinding>&) override {}

    // Waits in real time, up to 10 s, for the mark `number`.
    bool WaitForMark(unsigned number) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_mark == number; });
    }

    sockaddr_in stranger{};
    // Known to the marks alone, so that no input can pass for one.
    const std::string token = std::to_string(std::random_device()());
    std::atomic<bool> strangerMediaAsService = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_mark = 0;
};

// A link of alice with its supernode and relay, and a stranger beside them.
struct Link {
    Link() {
        client.SetResult("GetUsername", std::string("alice"));
        client.SetResult("GetNetworkName", std::string("network"));
        subscription.stranger = endpoints[kStranger].Address();
        SocketServerStart start;
        start.userName = "alice";
        start.subscription = &subscription;
        start.bindAddress = INADDR_LOOPBACK;
        start.relayToken = "1234";
        if (!link->Start(start)) {
            fuzz::Fail("the link did not start", "");
        }
        link->RestartSnKeepAlive(endpoints[kSupernode].Location());
        link->RestartRlKeepAlive(endpoints[kRelay].Location());
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(link->GetUdpPort());
    }

    // Sends a command from the stranger after the input's datagrams and waits until the link handed it on: the
    // datagrams before it have been handled by then.
    void Mark() {
        const std::string number = std::to_string(++marks);
        const std::string body = R"({"mark":)" + number + R"(,"token":")" + subscription.token + "\"}";
        const std::string envelope = "MB\nct:json\nun:stranger\nnw:network\ncid:mark" + number + "\nrid:" + number +
                                     "\ncl:" + std::to_string(body.size()) + "\n\n" + body;
        endpoints[kStranger].SendTo(envelope, address);
        if (!subscription.WaitForMark(marks)) {
            fuzz::Fail("the link handed nothing on within the limit", envelope);
        }
    }

    test::RecordingClient client;
    std::array<Endpoint, kSources> endpoints;
    FuzzSubscription subscription;
    std::shared_ptr<CDispatcher> link = std::make_shared<CDispatcher>(&client);
    sockaddr_in address{};
    unsigned marks = 0;
};

Link& TheLink() {
    static Link* const link = new Link;
    return *link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Link& link = TheLink();
    link.client.Log().Clear();
    fuzz::FuzzInput input(data, size);
    std::array<bool, kSources> sent{};
    const std::size_t count = 1 + input.Byte() % kMostDatagrams;
    std::string shown;
    for (std::size_t i = 0; i < count && !input.AtEnd(); ++i) {
        const auto source = static_cast<Source>(input.Byte() % kSources);
        const auto record = input.Record();
        const std::string datagram(reinterpret_cast<const char*>(record.data()), record.size());
        if (datagram.empty()) {
            continue;
        }
        link.endpoints[source].SendTo(datagram, link.address);
        sent[source] = true;
        shown += std::to_string(source) + ":" + datagram + "\n";
    }
    const bool reliableBefore = link.link->IsUdpReliable();
    link.Mark();
    const bool fromService = sent[kSupernode] || sent[kRelay];
    if (!fromService && link.client.Log().Count(L"receiving SN keep-alive") != 0) {
        fuzz::Fail("a stranger answered the supernode keep-alive", shown);
    }
    if (!fromService && link.link->TakeAlReceived()) {
        fuzz::Fail("a stranger's AL notification was noted", shown);
    }
    if (!sent[kRelay] && !reliableBefore && link.link->IsUdpReliable()) {
        fuzz::Fail("a stranger made the datagram path reliable", shown);
    }
    if (link.subscription.strangerMediaAsService) {
        fuzz::Fail("a stranger's media passed as the service's", shown);
    }
    for (const Source source : {kSupernode, kRelay}) {
        if (link.endpoints[source].DrainConfirmations() && !sent[source]) {
            fuzz::Fail("a confirmation went elsewhere than to the datagram's source", shown);
        }
    }
    link.endpoints[kStranger].DrainConfirmations();
    link.link->TakeAlReceived();
    link.client.ClearJournal();
    link.client.Log().Clear();
    return 0;
}
