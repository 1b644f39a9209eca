#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/CMessageCommonBase.h"
#include "net/CNetworkJobWithCB.h"

namespace MESSAGING {
class CMessageBase;
}

// One JSON command about a pre-set-up message, sent to the locations that message stored, each through the
// supernode link in a signed envelope of its own, its reply read; a reply counts only when the recipient signed it. It
// finishes with 0 once a location accepted, 1 when none did, and 36 when cancelled. The subclass builds the body in its
// constructor. Stepped, and cancelled, on the job runner's thread, where the completion runs.
class CSimpleNetworkMessage : public CNetworkJobWithCB, public CMessageCommonBase {
public:
    CSimpleNetworkMessage(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message,
                          std::unique_ptr<IConsequence> callback);

    void Step() override;
    // Told of every parsed reply, whether accepted, with the error text it carried.
    virtual void OnReply(bool accepted, const std::string& error);
    // Told once, before the job finishes with 1, when no location answered at all: the road to the recipient failed.
    virtual void OnUnreached();
    // Whether a location answered, accepting or not.
    bool WasAnswered() const { return m_answered; }

    const std::shared_ptr<BUDDY_::CItem>& GetRecipient() const { return m_recipient; }
    const std::shared_ptr<MESSAGING::CMessageBase>& GetMessage() const { return m_message; }
    const std::string& GetBody() const { return m_body; }

protected:
    void SetBody(std::string body) { m_body = std::move(body); }

    void LogFailure(const Item& recipient, const DirectCandidate& entry, Failure failure) override;

private:
    void StepEntry(DirectCandidate& entry);
    void JudgeReply(DirectCandidate& entry);
    // Whether the reply is one JSON envelope, signed by the recipient, whose body accepts; a refusal's "error", or
    // why the reply does not count, goes to `error`.
    bool ParseReply(const DirectCandidate& entry, std::string& error);
    void Accept(DirectCandidate& entry);
    void Log(const DirectCandidate& entry, const wchar_t* format, const std::wstring& reason = {});

    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    CNetworkTarget m_target;
    const std::shared_ptr<MESSAGING::CMessageBase> m_message;
    std::string m_body;
    bool m_answered = false;
};
