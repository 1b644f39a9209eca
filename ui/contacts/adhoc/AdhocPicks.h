#pragma once

#include <memory>
#include <string>
#include <vector>

namespace BUDDY_ {
class CAdHoc;
class CBuddyList;
class CBuddyListSnapshot;
class CItem;
}  // namespace BUDDY_

namespace WIZARDS {

// What the ad-hoc wizard's setup page offers and has picked: the candidates (the contacts that may be invited), the
// participants (an existing conversation's, then those added), and the two snapshots the lists show, both in the
// contact list's order with groups first: the participants, and the candidates not among them. Participants are
// only ever added. Used on the UI thread.
class AdhocPicks {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Items = std::vector<Item>;
    using Snapshot = std::shared_ptr<BUDDY_::CBuddyListSnapshot>;

    // `conversation` is null for a new one; `list` may be null (nothing to offer).
    AdhocPicks(const std::shared_ptr<BUDDY_::CBuddyList>& list, const std::wstring& username,
               const std::shared_ptr<BUDDY_::CAdHoc>& conversation);

    // Appends the items of the addable snapshot's rows, in the order given; answers how many there were.
    int Add(const std::vector<int>& addableRows);

    const Items& GetCandidates() const { return m_candidates; }
    const Items& GetParticipants() const { return m_participants; }
    const Snapshot& GetAddable() const { return m_addable; }
    const Snapshot& GetParticipantsSnapshot() const { return m_participantsSnapshot; }

private:
    void Rebuild();

    Items m_candidates;
    Items m_participants;
    Snapshot m_addable;
    Snapshot m_participantsSnapshot;
};

}  // namespace WIZARDS
