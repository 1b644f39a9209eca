#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CSoloContactBase.h"

// The solo contact of an emergency: every participant's live messages may start, nobody else's, and the user cannot
// end it. Made for the first participant; it may lose every participant and still stay set until the emergency
// stops.
class CEmergencySoloContact : public CSoloContactBase {
public:
    CEmergencySoloContact(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId);

    bool CanBeReplaced(const std::shared_ptr<BUDDY_::CItem>& item) const override;
    // Some participant accepts the item.
    bool Accepts(const std::shared_ptr<BUDDY_::CItem>& item) const override;
    bool IsUserStoppable() const override;
    // Appends the participant, repeated or not, and sets the item's emergency mark.
    bool AddParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId) override;
    // Erases the first participant of the emergency; the item keeps its emergency mark while another participant
    // still accepts it.
    bool RemoveParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId,
                           bool& noneLeft) override;

private:
    void Append(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId);

    // In the order they came, each with its emergency's id.
    std::vector<std::pair<std::unique_ptr<CSoloContactBase>, std::string>> m_participants;
};
