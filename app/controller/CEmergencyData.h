#pragma once

#include <memory>
#include <mutex>
#include <string>

class CHistoryItem;
class CLocationHistoryItem;

namespace BUDDY_ {
class CItem;
}

// One emergency the client knows: who raised it on which channel, and the call alert, location and voice message
// that arrived for it. Shared by the emergency manager, which fills it, and the windows, which read it on the UI
// thread; the media and the shown mark are guarded by the record's own lock, the rest is fixed at construction.
class CEmergencyData {
public:
    // `channel` is none for a record made only to hold media; `author` is UTF-8.
    CEmergencyData(std::shared_ptr<BUDDY_::CItem> channel, std::string author, std::string emergencyId);

    // A location, call alert or voice message fills its place (a later one of a kind replaces the earlier); other
    // kinds are ignored. True exactly once: the first time the record, not yet shown, holds a call alert together
    // with a location or a voice message; it is then marked shown.
    bool AddItem(const std::shared_ptr<CHistoryItem>& item);
    // Marks the record shown; true when it was not shown before.
    bool MarkShown();
    bool IsShown() const;

    std::shared_ptr<CLocationHistoryItem> GetLocation() const;
    std::shared_ptr<CHistoryItem> GetCallAlert() const;
    std::shared_ptr<CHistoryItem> GetVoiceMessage() const;
    const std::shared_ptr<BUDDY_::CItem>& GetChannel() const { return m_channel; }
    const std::string& GetAuthor() const { return m_author; }
    const std::string& GetEmergencyId() const { return m_emergencyId; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<CLocationHistoryItem> m_location;
    std::shared_ptr<CHistoryItem> m_callAlert;
    std::shared_ptr<CHistoryItem> m_voiceMessage;
    const std::shared_ptr<BUDDY_::CItem> m_channel;
    const std::string m_author;
    const std::string m_emergencyId;
    bool m_shown = false;
};
