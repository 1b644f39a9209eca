/*
 * Works out whom the ad-hoc wizard can offer and whom it has picked. The constructor collects the
 * candidates and an existing conversation's participants once from the contact list; Add then
 * moves rows across. Both paths end in Rebuild, which derives the two snapshots from the item
 * vectors, so a change to the vectors shows only after it has run.
 */
#include "ui/contacts/adhoc/AdhocPicks.h"

#include <set>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

namespace WIZARDS {
namespace {

// Every contact item that is no multi-user item, has feature 0x4 and is not the signed-in user.
AdhocPicks::Items CandidatesOf(BUDDY_::CBuddyList& list, const std::wstring& username) {
    AdhocPicks::Items contacts;
    list.CollectContacts(contacts);
    const std::string ownKey = BUDDY_::CItem::MakeBuddyKey(username);
    AdhocPicks::Items candidates;
    for (const auto& item : contacts) {
        // The cast gives null for an item that is no CBuddy, which drops it before its feature is
        // asked for.
        const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
        if (buddy && !item->IsMultiUser() && buddy->HasFeature4() && item->GetKey() != ownKey) {
            candidates.push_back(item);
        }
    }
    return candidates;
}

// The conversation's participants but the signed-in user, as the contact list holds or makes them.
AdhocPicks::Items ParticipantsOf(BUDDY_::CBuddyList& list, const std::wstring& username,
                                 const BUDDY_::CAdHoc& conversation) {
    AdhocPicks::Items participants;
    for (const std::string& participant : conversation.GetParticipants()) {
        const std::wstring name = Utf8ToWide(participant);
        // Compared without regard to case, so "Alice" is left out for the user "alice".
        if (IsEqualNoCase(name, username)) {
            continue;
        }
        if (auto item = list.FindOrMakeItem(BUDDY_::CItem::MakeBuddyKey(name), name, false)) {
            participants.push_back(std::move(item));
        }
    }
    return participants;
}

AdhocPicks::Snapshot SnapshotOf(AdhocPicks::Items items) {
    return std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, true, std::move(items));
}

}  // namespace

// Without a list both vectors stay empty, yet Rebuild still runs, so the snapshots are never null.
AdhocPicks::AdhocPicks(const std::shared_ptr<BUDDY_::CBuddyList>& list, const std::wstring& username,
                       const std::shared_ptr<BUDDY_::CAdHoc>& conversation) {
    if (list) {
        m_candidates = CandidatesOf(*list, username);
        if (conversation) {
            m_participants = ParticipantsOf(*list, username, *conversation);
        }
    }
    Rebuild();
}

// The rows index the present addable snapshot, so it must not change inside the loop and Rebuild
// waits until the end. A row without an item is skipped and not counted.
int AdhocPicks::Add(const std::vector<int>& addableRows) {
    int added = 0;
    for (const int row : addableRows) {
        if (auto item = m_addable->GetItem(row)) {
            m_participants.push_back(std::move(item));
            ++added;
        }
    }
    Rebuild();
    return added;
}

// The addable candidates are those whose key the participants' snapshot does not hold.
void AdhocPicks::Rebuild() {
    // The participants' snapshot comes first because the taken keys are read from it. With
    // candidates A, B, C and participant B, the addable snapshot holds A and C.
    m_participantsSnapshot = SnapshotOf(m_participants);
    std::set<std::string> taken;
    for (int row = 0; row < m_participantsSnapshot->GetCount(); ++row) {
        taken.insert(m_participantsSnapshot->GetItem(row)->GetKey());
    }
    Items addable;
    for (const auto& candidate : m_candidates) {
        if (!taken.contains(candidate->GetKey())) {
            addable.push_back(candidate);
        }
    }
    m_addable = SnapshotOf(std::move(addable));
}

}  // namespace WIZARDS
