#pragma once

#include <memory>
#include <string>

#include "client/ClientTypes.h"

class IncomingMessage;

// The history manager and its items, as the client node uses them for received voice. Implemented by the history
// library; the items lock themselves.
class VoiceHistory {
public:
    using Record = std::shared_ptr<CHistoryItem>;

    virtual ~VoiceHistory() = default;

    // The incoming-voice record created for the message, also told to the controller and queued for saving.
    virtual Record BeginInMessage(const std::shared_ptr<IncomingMessage>& message) = 0;
    // The record of that contact key with that uid, or empty.
    virtual Record FindItemByUid(const std::string& key, const std::string& uid) = 0;

    // The marks of a record whose voice is received again.
    virtual void ClearStoredVoice(const Record& item) = 0;
    virtual void MarkReceiving(const Record& item) = 0;
    virtual void ClearInUse(const Record& item) = 0;

    virtual int GetDeliveryStatus(const Record& item) = 0;
    virtual void SetDeliveryStatus(const Record& item, int status) = 0;
};
