#pragma once

#include <memory>
#include <string>

namespace BUDDY_ {
class CItem;
}

// The user's solo contact: the one contact or channel whose live messages may start while solo mode is on. While it
// exists its item carries the solo mark. The solo manager's lock guards it.
class CSoloContactBase {
public:
    // Sets the item's solo mark; a null item makes a solo contact of no item, with an empty key.
    explicit CSoloContactBase(const std::shared_ptr<BUDDY_::CItem>& item);
    // Clears the solo mark of the item, when it still exists.
    virtual ~CSoloContactBase();
    CSoloContactBase(const CSoloContactBase&) = delete;
    CSoloContactBase& operator=(const CSoloContactBase&) = delete;

    // Whether another item may take this one's place.
    virtual bool CanBeReplaced(const std::shared_ptr<BUDDY_::CItem>& item) const;
    // Whether a live message from the item may start: the item is this one, by key.
    virtual bool Accepts(const std::shared_ptr<BUDDY_::CItem>& item) const;
    // Whether the user, and the removal of the item, may end solo mode.
    virtual bool IsUserStoppable() const;
    // False: a user's solo contact has no participants.
    virtual bool AddParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId);
    // False, with `noneLeft` false; see CEmergencySoloContact.
    virtual bool RemoveParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId,
                                   bool& noneLeft);

    const std::string& GetKey() const { return m_key; }

private:
    const std::weak_ptr<BUDDY_::CItem> m_item;
    const std::string m_key;
};
