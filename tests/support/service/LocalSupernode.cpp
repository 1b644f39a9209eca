#include "tests/support/service/LocalSupernode.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "net/CProtocolParser.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

constexpr std::size_t kDatagramSize = 65536;
constexpr std::size_t kPipeReadSize = 16384;

sockaddr_in Loopback() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds `fd` to a port of the system's choice on 127.0.0.1 and gives the address.
sockaddr_in BindLoopback(int fd) {
    sockaddr_in address = Loopback();
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

bool IsRaw(const std::string& bytes) {
    return bytes == "SN" || bytes.starts_with("RL") || bytes.starts_with("AL ");
}

}  // namespace

LocalSupernode::LocalSupernode()
    : m_udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      m_wake(::eventfd(0, EFD_CLOEXEC)),
      m_udpAddress(BindLoopback(m_udp.Get())),
      m_tcpAddress(BindLoopback(m_listener.Get())),
      m_outgoing([this](const std::string& bytes, const sockaddr_in& to) { SendNow(bytes, to); }),
      m_incoming([this](const std::string& bytes, const sockaddr_in& from) { OnDatagram(bytes, from); }),
      m_pipeParser(std::make_unique<CProtocolParser>()) {
    ::listen(m_listener.Get(), 4);
    m_thread = std::thread(&LocalSupernode::Run, this);
}

LocalSupernode::~LocalSupernode() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
    m_thread.join();
}

CNetworkLocation LocalSupernode::UdpLocation() const {
    return UdpLocationOf(m_udpAddress);
}

void LocalSupernode::AnswerKeepAlives(bool on) {
    m_answerKeepAlives = on;
}

void LocalSupernode::AnswerPipeKeepAlives(PipeAnswer answer, const sockaddr_in& client) {
    std::lock_guard lock(m_mutex);
    m_pipeAnswer = answer;
    m_client = client;
}

void LocalSupernode::EchoRelay(bool on) {
    m_echoRelay = on;
}

void LocalSupernode::ConfirmDeliveries(bool on) {
    m_confirm = on;
}

void LocalSupernode::SendDatagram(const std::string& bytes, const sockaddr_in& to) {
    m_outgoing.Pass(bytes, to);
}

void LocalSupernode::SendNow(const std::string& bytes, const sockaddr_in& to) {
    ::sendto(m_udp.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

bool LocalSupernode::SendOnPipe(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    std::size_t sent = 0;
    while (m_pipe.IsValid() && sent < bytes.size()) {
        const ssize_t count = ::send(m_pipe.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return sent == bytes.size();
}

bool LocalSupernode::WaitForPipe() const {
    return m_changed.WaitUntil([this] {
        std::lock_guard lock(m_mutex);
        return m_pipe.IsValid();
    });
}

void LocalSupernode::ClosePipe() {
    std::lock_guard lock(m_mutex);
    if (m_pipe.IsValid()) {
        ::shutdown(m_pipe.Get(), SHUT_RDWR);
    }
}

std::vector<ServiceMessage> LocalSupernode::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::size_t LocalSupernode::Count(std::string_view contentType) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_received.begin(), m_received.end(), [&](const auto& message) {
        return !message.raw && message.contentType == contentType;
    }));
}

std::size_t LocalSupernode::CountRaw(std::string_view prefix) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_received.begin(), m_received.end(), [&](const auto& message) {
        return message.raw && message.bytes.starts_with(prefix);
    }));
}

bool LocalSupernode::WaitUntil(const std::function<bool()>& done) const {
    return m_changed.WaitUntil(done);
}

void LocalSupernode::Run() {
    for (;;) {
        int pipe = -1;
        {
            std::lock_guard lock(m_mutex);
            pipe = m_pipe.Get();
        }
        pollfd watched[4] = {
            {m_wake.Get(), POLLIN, 0}, {m_udp.Get(), POLLIN, 0}, {m_listener.Get(), POLLIN, 0}, {pipe, POLLIN, 0}};
        if (::poll(watched, pipe >= 0 ? 4 : 3, -1) < 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0) {
            ReceiveDatagram();
        }
        if (watched[2].revents != 0) {
            AcceptPipe();
        }
        if (pipe >= 0 && watched[3].revents != 0) {
            ReadPipe();
        }
    }
}

void LocalSupernode::ReceiveDatagram() {
    std::string bytes(kDatagramSize, '\0');
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const ssize_t count =
        ::recvfrom(m_udp.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    if (count > 0) {
        bytes.resize(static_cast<std::size_t>(count));
        m_incoming.Pass(bytes, source);
    }
}

void LocalSupernode::AcceptPipe() {
    ScopedFd accepted(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!accepted.IsValid()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pipe = std::move(accepted);
    }
    m_pipeParser->Reset();
    m_changed.Changed();
}

void LocalSupernode::ReadPipe() {
    char bytes[kPipeReadSize];
    const ssize_t count = ::recv(m_pipe.Get(), bytes, sizeof bytes, 0);
    if (count <= 0) {
        std::lock_guard lock(m_mutex);
        m_pipe.Reset();
        return;
    }
    if (!m_pipeParser->Feed(bytes, static_cast<std::size_t>(count))) {
        m_pipeParser->Reset();
        return;
    }
    for (const auto& message : Parse(*m_pipeParser, true, {})) {
        OnPipeEnvelope(message);
    }
}

void LocalSupernode::OnDatagram(const std::string& bytes, const sockaddr_in& source) {
    if (IsRaw(bytes)) {
        ServiceMessage message;
        message.source = source;
        message.bytes = bytes;
        message.raw = true;
        Record(std::move(message));
        if (bytes.starts_with("RL") && m_echoRelay) {
            m_outgoing.Pass(bytes, source);
        }
        return;
    }
    CProtocolParser parser;
    if (!parser.Feed(bytes.data(), bytes.size())) {
        return;
    }
    for (auto& message : Parse(parser, false, source)) {
        const bool confirm = m_confirm && message.contentType == "json" && !message.cid.empty();
        const bool answer = m_answerKeepAlives && message.contentType == "snka";
        const std::string confirmation = ConfirmEnvelope(message.cid, message.rid);
        Record(std::move(message));
        if (confirm) {
            m_outgoing.Pass(confirmation, source);
        }
        if (answer) {
            m_outgoing.Pass("SN", source);
        }
    }
}

void LocalSupernode::OnPipeEnvelope(const ServiceMessage& message) {
    Record(message);
    if (m_confirm && message.contentType == "json" && !message.cid.empty()) {
        SendOnPipe(ConfirmEnvelope(message.cid, message.rid));
    }
    if (!m_answerKeepAlives || message.contentType != "snka") {
        return;
    }
    sockaddr_in client{};
    {
        std::lock_guard lock(m_mutex);
        client = m_client;
    }
    switch (m_pipeAnswer.load()) {
        case PipeAnswer::None:
            break;
        case PipeAnswer::Envelope:
            SendOnPipe(KeepAliveEnvelope("snka"));
            break;
        case PipeAnswer::Datagram:
            m_outgoing.Pass("SN", client);
            break;
    }
}

void LocalSupernode::Record(ServiceMessage message) {
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(message));
    }
    m_changed.Changed();
}

std::vector<ServiceMessage> LocalSupernode::Parse(CProtocolParser& parser, bool viaPipe, const sockaddr_in& source) {
    std::vector<ServiceMessage> messages;
    for (;;) {
        if (parser.IsFailed()) {
            if (!parser.NextPacket()) {
                break;
            }
            continue;
        }
        if (!parser.IsDone()) {
            break;
        }
        ServiceMessage message;
        message.viaPipe = viaPipe;
        message.source = source;
        const SharedBytes packet = parser.CopyPacket();
        message.bytes.assign(packet->begin(), packet->end());
        message.contentType = parser.GetContentType();
        message.userName = parser.GetUserName();
        message.network = parser.GetNetwork();
        message.cid = parser.GetCid();
        message.rid = parser.GetRid();
        message.route = parser.GetRt();
        message.to = std::string(parser.GetTo());
        message.mid = parser.GetMid();
        message.pid = parser.GetPid();
        const auto body = parser.GetBody();
        message.body.assign(body.begin(), body.end());
        messages.push_back(std::move(message));
        if (!parser.NextPacket()) {
            break;
        }
    }
    return messages;
}

}  // namespace test
