#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/IPostage.h"

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {
class CMessageOut;
}

// A voice message that lost packets at its recipient, in the postage queue until a resend delivers it: each attempt
// is a `CResendAudioCmd`. An attempt that ends with 36 (not signed in) is final.
class CAudioMaggot : public IPostage {
public:
    CAudioMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                 std::shared_ptr<MESSAGING::CMessageOut> message);

    bool IsFinalResult(const std::shared_ptr<CNetworkJob>& job, int code) const override;

    const std::string& GetCodec() const { return m_codec; }
    const std::string& GetCodecHeader() const { return m_codecHeader; }
    std::uint32_t GetDuration() const { return m_duration; }

protected:
    std::shared_ptr<CNetworkJob> CreateJob(CClient* client) override;

private:
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::shared_ptr<MESSAGING::CMessageOut> m_message;
    std::string m_codec;
    std::string m_codecHeader;
    std::uint32_t m_duration = 0;
};
