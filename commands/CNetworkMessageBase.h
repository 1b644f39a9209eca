#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "net/IConsequence.h"
#include "session/CNetworkDirectConv.h"

namespace MESSAGING {
class CMessageBase;
}

// One command of a voice resend, exchanged straight with the recipient. Only a "success" accepts; the end is told
// once, with 0 when a location accepted and 1 when none did, and the address that answered first becomes the
// message's location. Stepped on the job runner's thread, where the end is told.
class CNetworkMessageBase : public CNetworkDirectConv, public std::enable_shared_from_this<CNetworkMessageBase> {
public:
    CNetworkMessageBase(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                        std::shared_ptr<MESSAGING::CMessageBase> message, std::wstring name,
                        std::unique_ptr<IConsequence> callback);

    bool OnReply(const Json::Value& reply, std::string& error) override;
    void OnFinished(bool reached, const std::vector<std::string>& errors) override;

protected:
    const std::shared_ptr<BUDDY_::CItem>& Recipient() const { return m_recipient; }
    const std::shared_ptr<MESSAGING::CMessageBase>& Message() const { return m_message; }

private:
    void OnDone(bool accepted);

    const std::unique_ptr<IConsequence> m_callback;
    const std::shared_ptr<MESSAGING::CMessageBase> m_message;
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    std::atomic<bool> m_fired{false};
};
