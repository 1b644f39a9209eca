#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/ChangeSignal.h"
#include "tests/support/ScopedFd.h"
#include "tests/support/service/FaultyLink.h"

class CProtocolParser;

namespace test {

// One envelope, or one raw datagram, that the local supernode received.
struct ServiceMessage {
    bool viaPipe = false;
    // The sender of a datagram.
    sockaddr_in source{};
    // The whole envelope or datagram.
    std::string bytes;
    // Raw datagrams ("RL...", "AL ...", "SN") have no content type.
    bool raw = false;
    std::string contentType;
    std::string userName;
    std::string network;
    std::string cid;
    std::string rid;
    std::string route;
    std::string to;
    std::string mid;
    std::string pid;
    std::string body;
};

// The service's side of the supernode link, on loopback: it accepts the pipe over TCP and datagrams over UDP,
// reads and writes envelopes with the network library's own code, answers keep-alives, echoes relay keep-alives
// and confirms deliveries, and can be told to stay silent. Datagrams pass through two faulty links, one each way,
// that lose, duplicate, reorder or hold them as the test says. It runs one thread of its own on real time and never
// waits on the program's clock, so that it is no sleeper of a virtual clock.
class LocalSupernode {
public:
    // How a keep-alive envelope on the pipe is answered.
    enum class PipeAnswer { None, Envelope, Datagram };

    LocalSupernode();
    ~LocalSupernode();
    LocalSupernode(const LocalSupernode&) = delete;
    LocalSupernode& operator=(const LocalSupernode&) = delete;

    const sockaddr_in& UdpAddress() const { return m_udpAddress; }
    const sockaddr_in& TcpAddress() const { return m_tcpAddress; }
    CNetworkLocation UdpLocation() const;

    // Keep-alive answers: "SN" to a keep-alive datagram, and the answer to one on the pipe (to the client's UDP
    // address for a datagram). On by default, envelope on the pipe.
    void AnswerKeepAlives(bool on);
    void AnswerPipeKeepAlives(PipeAnswer answer, const sockaddr_in& client = {});
    void EchoRelay(bool on);
    // Confirms JSON envelopes: a datagram to its sender, one on the pipe over the pipe. On by default.
    void ConfirmDeliveries(bool on);

    // Datagrams the service sends, and those it receives, on their way.
    FaultyLink& Outgoing() { return m_outgoing; }
    FaultyLink& Incoming() { return m_incoming; }

    void SendDatagram(const std::string& bytes, const sockaddr_in& to);
    bool SendOnPipe(const std::string& bytes);
    // Waits in real time until a pipe connection was accepted.
    bool WaitForPipe() const;
    // Ends the pipe from the service's side.
    void ClosePipe();

    std::vector<ServiceMessage> Received() const;
    std::size_t Count(std::string_view contentType) const;
    // Raw datagrams beginning with `prefix`.
    std::size_t CountRaw(std::string_view prefix) const;
    // Waits in real time, up to 10 s, until `done` holds of what was received.
    bool WaitUntil(const std::function<bool()>& done) const;

private:
    void Run();
    void ReceiveDatagram();
    void AcceptPipe();
    void ReadPipe();
    void OnDatagram(const std::string& bytes, const sockaddr_in& source);
    void OnPipeEnvelope(const ServiceMessage& message);
    void Record(ServiceMessage message);
    static std::vector<ServiceMessage> Parse(CProtocolParser& parser, bool viaPipe, const sockaddr_in& source);
    void SendNow(const std::string& bytes, const sockaddr_in& to);

    ScopedFd m_udp;
    ScopedFd m_listener;
    ScopedFd m_wake;
    sockaddr_in m_udpAddress{};
    sockaddr_in m_tcpAddress{};
    FaultyLink m_outgoing;
    FaultyLink m_incoming;

    std::atomic<bool> m_answerKeepAlives = true;
    std::atomic<bool> m_echoRelay = true;
    std::atomic<bool> m_confirm = true;
    std::atomic<PipeAnswer> m_pipeAnswer = PipeAnswer::Envelope;

    mutable std::mutex m_mutex;
    ChangeSignal m_changed;
    sockaddr_in m_client{};
    std::vector<ServiceMessage> m_received;
    // The pipe: written under the mutex, read on the service's thread.
    ScopedFd m_pipe;
    std::unique_ptr<CProtocolParser> m_pipeParser;
    std::thread m_thread;
};

}  // namespace test
