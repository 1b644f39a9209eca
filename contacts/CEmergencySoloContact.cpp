/*
 * Keeps a solo contact made of several participants, each paired with the id of its emergency.
 * Adding and removing participants also sets and clears the emergency mark on the item, so the
 * list and the mark must change together.
 */
#include "contacts/CEmergencySoloContact.h"

#include <algorithm>

#include "contacts/CBuddy.h"

namespace {

// Only items that are CBuddy objects carry the mark; others, and null, are passed over.
void SetEmergencyMark(const std::shared_ptr<BUDDY_::CItem>& item, bool on) {
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item)) {
        buddy->SetEmergencyMark(on);
    }
}

}  // namespace

CEmergencySoloContact::CEmergencySoloContact(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId)
    : CSoloContactBase(item) {
    // The first item serves twice: as the base contact and as the first participant.
    Append(item, emergencyId);
}

bool CEmergencySoloContact::CanBeReplaced(const std::shared_ptr<BUDDY_::CItem>&) const {
    return false;
}

bool CEmergencySoloContact::Accepts(const std::shared_ptr<BUDDY_::CItem>& item) const {
    return std::ranges::any_of(m_participants,
                               [&item](const auto& participant) { return participant.first->Accepts(item); });
}

bool CEmergencySoloContact::IsUserStoppable() const {
    return false;
}

bool CEmergencySoloContact::AddParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId) {
    Append(item, emergencyId);
    return true;
}

void CEmergencySoloContact::Append(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId) {
    m_participants.emplace_back(std::make_unique<CSoloContactBase>(item), emergencyId);
    SetEmergencyMark(item, true);
}

bool CEmergencySoloContact::RemoveParticipant(const std::shared_ptr<BUDDY_::CItem>& item,
                                              const std::string& emergencyId, bool& noneLeft) {
    // The entry is found by emergency id alone, and one entry at most is removed per call.
    const auto found = std::ranges::find_if(
        m_participants, [&emergencyId](const auto& participant) { return participant.second == emergencyId; });
    const bool removed = found != m_participants.end();
    if (removed) {
        m_participants.erase(found);
    }
    noneLeft = m_participants.empty();
    // Must follow the erase. If the item was added under ids A and B, removing A keeps the mark as
    // long as the entry for B accepts the item. The mark is recomputed even when no entry matched.
    SetEmergencyMark(item, Accepts(item));
    return removed;
}
