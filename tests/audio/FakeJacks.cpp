/*
 * Each opening of a fake card rests on a non-blocking pipe: the opening holds the read end, and
 * the card's state holds the write end and a queue of jack changes. Plugging queues a change and
 * writes one byte, which makes the descriptor readable; taking the changes drains the bytes and
 * then empties the queue. The backend's one mutex guards the cards, their queues and their
 * counters, for the test's calls and the openings' alike.
 */
#include "tests/audio/FakeJacks.h"

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "platform/kernel/UniqueFd.h"

namespace test {

struct FakeJacks::Card {
    std::string name;
    bool refused = false;
    int opens = 0;
    int live = 0;  // openings not closed yet
    // The write end of the current opening's pipe, and the changes it has not taken yet.
    plat::UniqueFd events;
    std::deque<plat::JackChange> pending;
};

// Uses its owner's mutex even in its destructor, so the FakeJacks must outlive every opening. The
// card's state is shared, so it stays valid if AddCard replaces the map's entry.
class FakeJacks::Opened : public plat::CardJacks {
public:
    Opened(FakeJacks& owner, std::shared_ptr<Card> card, plat::UniqueFd events)
        : m_owner(owner), m_card(std::move(card)), m_events(std::move(events)) {}
    ~Opened() override {
        std::lock_guard lock(m_owner.m_mutex);
        --m_card->live;
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    std::string CardName() override {
        std::lock_guard lock(m_owner.m_mutex);
        return m_card->name;
    }
    std::vector<pollfd> PollDescriptors() override { return {{m_events.Get(), POLLIN, 0}}; }
    std::vector<plat::JackChange> TakeChanges() override {
        char byte;
        // The loop ends when the pipe is empty or its write end is closed. Draining comes before
        // the queue is taken: a change plugged in between is then returned now, and its byte only
        // causes one more wake with no changes. The other way round, the byte could be eaten while
        // its change stayed queued.
        while (::read(m_events.Get(), &byte, 1) == 1) {
        }
        std::lock_guard lock(m_owner.m_mutex);
        std::vector<plat::JackChange> changes(m_card->pending.begin(), m_card->pending.end());
        m_card->pending.clear();
        return changes;
    }

private:
    FakeJacks& m_owner;
    const std::shared_ptr<Card> m_card;
    const plat::UniqueFd m_events;
};

void FakeJacks::AddCard(unsigned card, const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_cards[card] = std::make_shared<Card>();
    m_cards[card]->name = name;
}

void FakeJacks::SetRefused(unsigned card, bool refused) {
    std::lock_guard lock(m_mutex);
    m_cards.at(card)->refused = refused;
}

void FakeJacks::Plug(unsigned card, const std::string& jack, bool plugged) {
    std::lock_guard lock(m_mutex);
    Card& state = *m_cards.at(card);
    state.pending.push_back({jack, plugged});
    (void)!::write(state.events.Get(), "x", 1);
}

void FakeJacks::RemoveCard(unsigned card) {
    std::lock_guard lock(m_mutex);
    // The entry stays in the map, so Opens and IsOpen still answer for a removed card.
    m_cards.at(card)->events.Reset();
}

int FakeJacks::Opens(unsigned card) {
    std::lock_guard lock(m_mutex);
    return m_cards.at(card)->opens;
}

bool FakeJacks::IsOpen(unsigned card) {
    std::lock_guard lock(m_mutex);
    return m_cards.at(card)->live > 0;
}

std::unique_ptr<plat::CardJacks> FakeJacks::Open(unsigned card) {
    std::lock_guard lock(m_mutex);
    const auto found = m_cards.find(card);
    if (found == m_cards.end()) {
        return nullptr;
    }
    Card& state = *found->second;
    // Counted before the refusal is checked, so Opens also tells of refused attempts.
    ++state.opens;
    int ends[2];
    if (state.refused || ::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        return nullptr;
    }
    // This closes the write end of an earlier opening of the same card, which then sees a hang-up;
    // only the latest opening gets events.
    state.events.Reset(ends[1]);
    ++state.live;
    return std::make_unique<Opened>(*this, found->second, plat::UniqueFd(ends[0]));
}

}  // namespace test
