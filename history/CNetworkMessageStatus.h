#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/CNetworkDirectConv.h"

class CHistoryItem;

// A delivery receipt: tells the sender of a received message what became of it ("receipt" with the content's kind,
// the item's server id and the status), sent straight to the sender's locations. Its end goes to the history side,
// which sends a receipt that failed once more, as its second try. Stepped on the job runner's thread, where its
// end is told.
class CNetworkMessageStatus : public CNetworkDirectConv, public std::enable_shared_from_this<CNetworkMessageStatus> {
public:
    enum Kind : int { kAudio = 1, kAlert = 2, kImage = 4, kLocation = 8, kText = 16 };
    enum Status : int { kReceived = 1, kViewed = 2, kFatalError = 3, kResendError = 4 };
    // Told the receipt's end: whether the sender accepted it.
    using Done = std::function<void(const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted)>;

    CNetworkMessageStatus(CClient* client, std::shared_ptr<BUDDY_::CItem> sender, std::shared_ptr<CHistoryItem> item,
                          int kind, int status, Done onDone);
    // The second try of `receipt`, with its time stamp.
    CNetworkMessageStatus(CClient* client, const CNetworkMessageStatus& receipt);

    bool OnReply(const Json::Value& reply, std::string& error) override;
    void OnFinished(bool reached, const std::vector<std::string>& errors) override;

    bool IsRetry() const { return m_retry; }
    const std::string& GetBody() const { return m_text; }

private:
    void BuildBody();

    const std::shared_ptr<BUDDY_::CItem> m_sender;
    const std::shared_ptr<CHistoryItem> m_item;
    const int m_kind;
    const int m_status;
    const std::int64_t m_ts;
    const bool m_retry;
    const Done m_onDone;
    std::string m_text;
};
