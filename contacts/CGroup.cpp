/*
 * Keeps a group's members as weak references in one vector, guarded by the model lock. Adding
 * stores a reference; removal takes the group's tag from the contact, and the sweep in IsEmpty
 * then drops members that are dead or no longer tagged. Readers turn the references into shared
 * pointers and pass over expired ones. Some methods call others with the lock held, as
 * AddMemberOnce does with HasMember, so the lock has to be re-entrant.
 */
#include "contacts/CGroup.h"

#include <algorithm>

#include "contacts/vocabulary/PresenceCodes.h"

namespace BUDDY_ {

namespace {

std::shared_ptr<CBuddy> AsBuddy(const std::shared_ptr<CItem>& item) {
    return std::dynamic_pointer_cast<CBuddy>(item);
}

}  // namespace

CGroup::CGroup(std::wstring name, ModelLock lock) : CGroup(std::move(name), std::move(lock), &MakeGroupKey) {}

CGroup::CGroup(std::wstring name, ModelLock lock, KeyMaker makeKey)
    : CChannel(std::move(name), 0, std::move(lock), makeKey) {}

int CGroup::GetStatus() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    const std::uint32_t flags = SettingsFlagsLocked();
    // Image 9 needs all three: settings that are present, kNoDisconnect clear in them, and no
    // connection. If one is missing the answer is 6.
    const bool keptDisconnected = (flags & kSettingsPresent) != 0 && (flags & kNoDisconnect) == 0;
    return keptDisconnected && !IsConnectedLocked() ? 9 : 6;
}

int CGroup::GetOnlineCount() const {
    return CountLiveMembers([](int code) { return code >= kStatusOnline && code <= kStatusHeadphones; });
}

void CGroup::UpdateKey() {
    SetKey(MakeGroupKey(GetName()));
}

std::uint32_t CGroup::GetCr() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    // The channel's own value is the start and members can only lower it: 5 with members at 3 and
    // 8 gives 3, and a group without live contacts keeps 5.
    std::uint32_t cr = CChannel::GetCr();
    for (const auto& member : m_members) {
        if (const auto buddy = AsBuddy(member.lock())) {
            cr = std::min(cr, buddy->GetCr());
        }
    }
    return cr;
}

bool CGroup::IsEmpty() {
    const std::wstring name = GetName();
    THREAD_MISC::CGuard guard(GetModelLock());
    std::erase_if(m_members, [&name](const std::weak_ptr<CItem>& member) {
        const auto buddy = AsBuddy(member.lock());
        return !buddy || !buddy->HasTag(name);
    });
    return m_members.empty();
}

void CGroup::AddMember(const std::shared_ptr<CItem>& item) {
    AddMemberOnce(item);
}

bool CGroup::RemoveMember(const std::shared_ptr<CItem>& item) {
    const std::wstring name = GetName();
    const auto buddy = AsBuddy(item);
    // Only the tag goes here; the member leaves m_members in the IsEmpty call below, which no
    // longer finds the tag. A null buddy is ruled out first, because HasMember gives a null item
    // another meaning.
    if (buddy && HasMember(item) && buddy->HasTag(name)) {
        buddy->RemoveTag(name);
    }
    return IsEmpty();
}

bool CGroup::HasMember(const std::shared_ptr<CItem>& item) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    // A null item asks whether some member has expired.
    if (!item) {
        return std::ranges::any_of(m_members, [](const std::weak_ptr<CItem>& member) { return member.expired(); });
    }
    // A live item is a member exactly when a member shares its owner, which needs no lock of every member: the
    // list's read adds each contact to its groups by this test.
    return std::ranges::any_of(m_members, [&item](const std::weak_ptr<CItem>& member) {
        return !member.owner_before(item) && !item.owner_before(member);
    });
}

std::vector<std::shared_ptr<CItem>> CGroup::GetMembers() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    std::vector<std::shared_ptr<CItem>> members;
    for (const auto& member : m_members) {
        if (auto live = member.lock()) {
            members.push_back(std::move(live));
        }
    }
    return members;
}

std::size_t CGroup::GetMemberCount() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_members.size();
}

void CGroup::ClearMembers() {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_members.clear();
}

bool CGroup::AddMemberOnce(const std::shared_ptr<CItem>& item) {
    THREAD_MISC::CGuard guard(GetModelLock());
    // Test and append share one guard, so two threads cannot both add the same item.
    if (!item || HasMember(item)) {
        return false;
    }
    m_members.push_back(item);
    return true;
}

void CGroup::EraseMember(const std::shared_ptr<CItem>& item) {
    THREAD_MISC::CGuard guard(GetModelLock());
    // A null item equals what an expired member locks to, so passing null erases the expired
    // members.
    std::erase_if(m_members, [&item](const std::weak_ptr<CItem>& member) { return member.lock() == item; });
}

void CGroup::PlaceMembers(const std::vector<std::shared_ptr<CItem>>& items, std::size_t position) {
    THREAD_MISC::CGuard guard(GetModelLock());
    std::vector<std::weak_ptr<CItem>> placed;
    const auto isPlaced = [&placed](const auto& item) {
        return std::ranges::any_of(placed, [&item](const std::weak_ptr<CItem>& member) {
            return !member.owner_before(item) && !item.owner_before(member);
        });
    };
    for (const auto& item : items) {
        if (item && !isPlaced(item)) {
            placed.push_back(item);
        }
    }
    // The position counts the live members, as GetMembers answers them; an expired member stays among its
    // neighbours.
    std::vector<std::weak_ptr<CItem>> order;
    std::vector<std::weak_ptr<CItem>> after;
    std::size_t seen = 0;
    for (const auto& member : m_members) {
        // With members A B C and item A at position 2, A is skipped but counted, B goes before and
        // C after, which gives B A C.
        if (!isPlaced(member)) {
            (seen < position ? order : after).push_back(member);
        }
        // Members being moved count as well, since the position refers to the order before the
        // move.
        seen += member.expired() ? 0 : 1;
    }
    order.insert(order.end(), placed.begin(), placed.end());
    order.insert(order.end(), after.begin(), after.end());
    m_members = std::move(order);
}

// Unlike IsEmpty, this drops nothing, so an expired member still counts.
bool CGroup::HasNoMembers() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_members.empty();
}

int CGroup::CountLiveMembers(const std::function<bool(int statusCode)>& counts) const {
    int count = 0;
    for (const auto& member : GetMembers()) {
        const auto buddy = AsBuddy(member);
        count += buddy && counts(buddy->GetStatusCode()) ? 1 : 0;
    }
    return count;
}

}  // namespace BUDDY_
