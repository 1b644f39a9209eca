/*
 * Ties the solo mark of an item to the lifetime of this object: the constructor sets it and the
 * destructor clears it. The virtual methods answer for a contact the user chose; a derived class
 * can answer otherwise.
 */
#include "contacts/CSoloContactBase.h"

#include "contacts/CBuddy.h"

namespace {

void SetSoloMark(const std::shared_ptr<BUDDY_::CItem>& item, bool on) {
    // Only a CBuddy carries the mark; a null item or one of another class is passed over.
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item)) {
        buddy->SetSoloMark(on);
    }
}

}  // namespace

// The key is copied because m_item is weak: Accepts must still work once the item is gone.
CSoloContactBase::CSoloContactBase(const std::shared_ptr<BUDDY_::CItem>& item)
    : m_item(item), m_key(item ? item->GetKey() : std::string()) {
    SetSoloMark(item, true);
}

CSoloContactBase::~CSoloContactBase() {
    SetSoloMark(m_item.lock(), false);
}

bool CSoloContactBase::CanBeReplaced(const std::shared_ptr<BUDDY_::CItem>&) const {
    return true;
}

bool CSoloContactBase::Accepts(const std::shared_ptr<BUDDY_::CItem>& item) const {
    return item && item->GetKey() == m_key;
}

bool CSoloContactBase::IsUserStoppable() const {
    return true;
}

bool CSoloContactBase::AddParticipant(const std::shared_ptr<BUDDY_::CItem>&, const std::string&) {
    return false;
}

bool CSoloContactBase::RemoveParticipant(const std::shared_ptr<BUDDY_::CItem>&, const std::string&, bool& noneLeft) {
    noneLeft = false;
    return false;
}
