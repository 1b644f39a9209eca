#pragma once

#include <memory>
#include <string>

#include "messaging/CSimpleNetworkMessage.h"

namespace MESSAGING {
class CMessageOut;
}

// "message_pause": hands the recipient's end of the pre-set-up tunnel over from the message that paused to a fresh
// uid, which the pre-set-up message takes too. A refusal for any reason but lost packets starts the paused message's
// resend, once per job; so does a pause that no location answered, since then nothing that went through the tunnel
// is known to have arrived (the recipient's client may have restarted), and the recipient is checked again.
class CNetworkMessagePause : public CSimpleNetworkMessage {
public:
    CNetworkMessagePause(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> presetup,
                         std::unique_ptr<IConsequence> callback, std::shared_ptr<MESSAGING::CMessageOut> paused);

    void OnReply(bool accepted, const std::string& error) override;
    void OnUnreached() override;

private:
    const std::shared_ptr<MESSAGING::CMessageOut> m_paused;
    bool m_reported = false;
};
