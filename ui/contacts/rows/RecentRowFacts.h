#pragma once

#include <memory>
#include <string>
#include <vector>

class CClient;
class CRecentItem;

namespace BUDDY_ {
class CItem;
}

namespace contactsui {

// The three message flags of a row.
struct RowActivity {
    bool incoming = false;
    bool outgoingSetUp = false;
    bool outgoingConnected = false;
};

// What the recents rows derive from an entry through the contact list, the history and the message manager: the
// entry's partner and participants, what happens with them now, whether the entry is unanswered and which button
// its voice message shows. Looks nothing up in a list or history that is not there. Called on the UI thread.
class RecentRowFacts {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    // Play states.
    enum PlayState : int { kNoButton = 0, kPlay = 1, kStop = 2 };
    // At most so many participants of a conversation are looked up.
    static constexpr std::size_t kMaxParticipants = 100;

    explicit RecentRowFacts(CClient& client) : m_client(client) {}

    // The contact or channel of a single-partner entry; the first participant found of a conversation's.
    Item FindPartner(const CRecentItem& entry) const;
    // Every participant found, the one partner of a single-partner entry.
    std::vector<Item> GetParticipants(const CRecentItem& entry) const;
    // The partner's flags, or of a conversation those every participant found has; a talk to more recipients than
    // the entry has participants marks no outgoing. The entry whose message `playingKey` plays is incoming.
    RowActivity GetRowActivity(const CRecentItem& entry, const std::string& playingKey) const;
    // With an unanswered message: stop while it plays, play while the row is selected.
    int GetPlayState(const CRecentItem& entry, bool selected, const std::string& playingKey) const;
    // Never in the unanswered-calls mode 0; the balanced mode's interval only in mode 2.
    bool IsUnanswered(const CRecentItem& entry) const;
    // The history button of a selected or hot row; of a found contact or channel only while the history is kept.
    bool IsReplayShown(const CRecentItem& entry, const Item& partner, bool selectedOrHot, bool historyOn) const;

private:
    CClient& m_client;
};

}  // namespace contactsui
