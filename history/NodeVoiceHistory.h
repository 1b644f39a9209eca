#pragma once

#include "history/ManagerSource.h"
#include "session/VoiceHistory.h"

namespace history {

// The client node's received-voice history, on the current history manager and its voice items.
class NodeVoiceHistory : public VoiceHistory {
public:
    explicit NodeVoiceHistory(ManagerSource manager);

    Record BeginInMessage(const std::shared_ptr<IncomingMessage>& message) override;
    // The received item of the contact with that server id.
    Record FindItemByUid(const std::string& key, const std::string& uid) override;
    // A record received again: its stored voice goes, it records again, and its end is written anew.
    void ClearStoredVoice(const Record& item) override;
    void MarkReceiving(const Record& item) override;
    void ClearInUse(const Record& item) override;
    int GetDeliveryStatus(const Record& item) override;
    void SetDeliveryStatus(const Record& item, int status) override;

private:
    const ManagerSource m_manager;
};

}  // namespace history
