#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "messaging/CMessageCommonBase.h"
#include "net/CNetworkJob.h"

class CAudioEncipher;
class CAudioFilter;

// A voice message's command to all its recipients at once ("message_setup", "message" or "end_message"), sent to
// every location of each and judged per location; what it learns reaches the controller per recipient, since the
// job has no completion callback. At most 10 recipients are in progress, the others wait their turn in order. It is
// done when every recipient has ended, or at the step after `Cancel`. Made on the UI thread, stepped and cancelled
// on the job runner's thread, where the controller is told.
class CNetworkMessageInt : public CNetworkJob, public CMessageCommonBase {
public:
    static constexpr std::size_t kMaxActive = 10;

    CNetworkMessageInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                       const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, std::string messageId,
                       std::string uid, const std::shared_ptr<CAudioFilter>& encoder,
                       std::shared_ptr<CAudioEncipher> cipher, bool connect);

    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override { m_cancelRequested = true; }
    // Told of every reply judged, whether accepted, with the error text it carried.
    virtual void OnReply(bool accepted, const std::string& error);
    // Told of a recipient without any location.
    virtual void OnTargetFailed(const std::shared_ptr<BUDDY_::CItem>& recipient);

    const std::string& GetMessageId() const { return m_messageId; }
    const std::string& GetCodecHeader() const { return m_codecHeader; }

protected:
    void LogFailure(const Item& recipient, const DirectCandidate& entry, Failure failure) override;

    void SetEid(std::string eid) { m_eid = std::move(eid); }
    void SetPriority() { m_priority = true; }
    void SetSize(std::uint32_t size) { m_size = size; }
    std::deque<CNetworkTarget>& Active() { return m_active; }

private:
    // What the replies of one step tell the refusals made in it.
    struct StepNews {
        std::string firstError;
        std::int64_t timestamp = 0;
    };

    // "message_setup" while the id is unknown, "message" once it is, "end_message" for a job that ends.
    std::string BuildBody(const Item& recipient) const;
    void RefuseUnreported(const std::string& error, std::int64_t timestamp, CNetworkTarget& target);
    void StepTarget(CNetworkTarget& target, StepNews& news);
    void StepEntry(CNetworkTarget& target, DirectCandidate& entry, StepNews& news);
    void JudgeReply(const Item& recipient, DirectCandidate& entry, StepNews& news);
    // Whether the reply accepts; a refusal's error text (else "rejected") goes to `error`. Learns the message id
    // and the server's time stamp from it.
    bool ParseReply(const Json::Value& reply, std::string& error, std::int64_t& timestamp);
    void Report(CNetworkTarget& target, const DirectCandidate& entry);
    void EndTarget(CNetworkTarget& target, const StepNews& news);
    void MoveUp();
    void LogEntry(int level, const wchar_t* format, const Item& recipient, const CNetworkLocation& location,
                  const std::wstring& detail = {});
    const wchar_t* Command() const { return m_connect ? L"connect" : L"disconnect"; }

    std::shared_ptr<CAudioFilter> m_encoder;
    std::string m_eid;
    const std::string m_uid;
    std::string m_codec;
    std::string m_codecHeader;
    std::uint32_t m_duration = 0;
    std::uint32_t m_size = 0;
    std::deque<CNetworkTarget> m_active;
    std::deque<CNetworkTarget> m_waiting;
    const std::shared_ptr<CAudioEncipher> m_cipher;
    std::atomic<bool> m_cancelRequested{false};
    std::atomic<bool> m_done{false};
    const bool m_needsNewId;
    bool m_priority = false;
};
