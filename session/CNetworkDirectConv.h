#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SharedBytes.h"
#include "net/CNetworkJob.h"
#include "session/CNetworkTarget.h"
#include "session/SenderCheck.h"

class CClient;
class CProtocolParser;
class CSocketServer;
class CUdpConnectionWin32;

// Delivers one JSON command straight to a contact rather than to a server: works out the contact's candidate
// locations, sends the command to each through the supernode link as a signed and, unless a derived job says
// otherwise, enciphered envelope, reads the replies, and finishes once every candidate has answered or failed. A
// reply counts only when it comes from the contact or the dispatch account with a signature that verifies; the
// derived job judges it (OnReply) and reports the outcome (OnFinished), exactly once, also when the job is
// cancelled before it finished.
//
// Stepped, and cancelled, on its runner's thread; OnReply and OnFinished run there. The link's receiving thread
// reaches the candidates' connections, which guard themselves.
class CNetworkDirectConv : public CNetworkJob {
public:
    static constexpr std::uint32_t kReadTimeoutMs = 20000;

    // The body to send starts empty; the derived job fills it.
    CNetworkDirectConv(CClient* client, std::shared_ptr<CSocketServer> link, std::shared_ptr<BUDDY_::CItem> contact,
                       std::wstring commandName);

    void Step() override;
    bool IsDone() const override { return m_done; }
    // Ends the job, which reports unreached unless it has reported already.
    void Cancel() override;

    // Whether `reply` is the expected answer; a refusal may leave an error text in `error`.
    virtual bool OnReply(const Json::Value& reply, std::string& error) = 0;
    // The outcome: whether a candidate answered, and the error texts of the replies that refused.
    virtual void OnFinished(bool reached, const std::vector<std::string>& errors) = 0;

    const CNetworkTarget& GetTarget() const { return m_target; }

protected:
    void SetBody(std::string body) { m_body = std::move(body); }
    // Whether the body is enciphered for the contact's public key; on by default.
    void SetEncrypt(bool encrypt) { m_encrypt = encrypt; }

private:
    void Begin();
    std::vector<CNetworkLocation> ContactLocations() const;
    void StepCandidates();
    void StepCandidate(DirectCandidate& candidate);
    void Send(DirectCandidate& candidate);
    // The request envelope for the candidate's connection; empty when it cannot be made (logged).
    SharedBytes BuildRequest(DirectCandidate& candidate);
    void StartRead(DirectCandidate& candidate);
    void ReadReply(DirectCandidate& candidate);
    void OnReplyBytes(DirectCandidate& candidate, const SharedBytes& bytes, std::size_t size);
    // Whether the envelope in `parser` comes from the contact or the dispatch account (logged when not).
    bool IsTrustedReply(DirectCandidate& candidate, const CProtocolParser& parser);
    void Refuse(DirectCandidate& candidate, const std::string& error);
    void Answer(DirectCandidate& candidate);
    void Fail(DirectCandidate& candidate, const wchar_t* reason);
    void Complete();
    void Report(bool reached);
    std::wstring ContactName() const;
    int ElapsedMs() const;

    CClient* const m_client;
    const std::shared_ptr<CSocketServer> m_link;
    const std::shared_ptr<BUDDY_::CItem> m_contact;
    const std::wstring m_commandName;
    const SenderCheck m_senderCheck;
    const std::uint64_t m_startTick;
    const bool m_tcpOnly;
    CNetworkTarget m_target;
    std::string m_body;
    bool m_encrypt = true;
    std::vector<std::string> m_errors;
    // Every connection made, kept until the job goes.
    std::vector<std::shared_ptr<CUdpConnectionWin32>> m_connections;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_reported{false};
};
