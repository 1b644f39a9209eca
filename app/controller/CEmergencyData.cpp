/*
 * Gathers the media of one emergency and decides, once, when there is enough to show. AddItem
 * sorts each item into its place by its dynamic type, while MarkShown claims the record whatever
 * it holds. Both set the same flag under the same lock, so across all their callers just one gets
 * true.
 */
#include "app/controller/CEmergencyData.h"

#include <utility>

#include "history/CAudioHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CLocationHistoryItem.h"

CEmergencyData::CEmergencyData(std::shared_ptr<BUDDY_::CItem> channel, std::string author, std::string emergencyId)
    : m_channel(std::move(channel)), m_author(std::move(author)), m_emergencyId(std::move(emergencyId)) {}

bool CEmergencyData::AddItem(const std::shared_ptr<CHistoryItem>& item) {
    std::lock_guard lock(m_mutex);
    if (auto location = std::dynamic_pointer_cast<CLocationHistoryItem>(item)) {
        m_location = std::move(location);
    } else if (std::dynamic_pointer_cast<CCallAlertHistoryItem>(item)) {
        m_callAlert = item;
    } else if (ToAudioHistoryItem(item)) {
        m_voiceMessage = item;
    } else {
        return false;
    }
    // A location alone gives false, a call alert after it gives true, and a voice message after
    // that gives false again, because m_shown is set by then.
    if (m_shown || !m_callAlert || (!m_location && !m_voiceMessage)) {
        return false;
    }
    m_shown = true;
    return true;
}

bool CEmergencyData::MarkShown() {
    std::lock_guard lock(m_mutex);
    return !std::exchange(m_shown, true);
}

bool CEmergencyData::IsShown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::shared_ptr<CLocationHistoryItem> CEmergencyData::GetLocation() const {
    std::lock_guard lock(m_mutex);
    return m_location;
}

std::shared_ptr<CHistoryItem> CEmergencyData::GetCallAlert() const {
    std::lock_guard lock(m_mutex);
    return m_callAlert;
}

std::shared_ptr<CHistoryItem> CEmergencyData::GetVoiceMessage() const {
    std::lock_guard lock(m_mutex);
    return m_voiceMessage;
}
