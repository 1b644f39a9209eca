#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "history/IHistoryReaderCallback.h"

namespace BUDDY_ {
class CItem;
}

namespace contactsui {

// Which voice message the recents tab plays from its rows: the entry whose button was pressed, its partner, and
// the one request to prepare a message that is current. Each request carries a number: a message prepared for a
// request that is no longer current (stopped while it was being prepared, or another play begun since) is dropped,
// never played. Used on the UI thread.
class RecentReplay {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    // What to do with a prepared message.
    enum class Ready { kDrop, kPlay, kFailed };

    // A play of the entry's message asked for; answers the request's number.
    std::uint64_t Begin(std::string key, Item partner);
    // Stopped or finished: nothing plays and no request is current.
    void Clear();
    // `failed`: the preparation failed or gave no message. A failure of the current request clears, as its button
    // returns to play.
    Ready OnReady(std::uint64_t request, bool failed);

    // The key of the entry whose message plays or is being prepared; empty for none.
    const std::string& GetKey() const { return m_key; }
    const Item& GetPartner() const { return m_partner; }

private:
    std::string m_key;
    Item m_partner;
    std::uint64_t m_last = 0;
    std::uint64_t m_current = 0;  // 0 for none
};

// The answer of one preparation, handed on with its request's number (on the history worker); the history's
// other announcements mean nothing to it.
class RecentReplayRequest : public IHistoryReaderCallback {
public:
    using HandOff = std::function<void(std::uint64_t request, std::shared_ptr<MESSAGING::CMessageBase>, bool failed)>;

    RecentReplayRequest(std::uint64_t request, HandOff handOff) : m_request(request), m_handOff(std::move(handOff)) {}

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>&) override {}
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>&) override {}
    void OnDeliveryStatus(const std::string&, bool, std::uint32_t) override {}
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>&, const HistoryItemList&) override {}

private:
    const std::uint64_t m_request;
    const HandOff m_handOff;
};

}  // namespace contactsui
