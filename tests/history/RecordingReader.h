/*
 * Turns the calls of a history listener into lines of text, so that a test can compare what
 * happened, and in which order, with a list of strings. The callbacks render their arguments and
 * hand them to Note, which alone builds and stores a line; replayed messages go into a second
 * list. One mutex guards both lists, and Journal and Replays return copies, so a test can read
 * while calls still arrive.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "history/CHistoryItem.h"
#include "history/IHistoryReaderCallback.h"
#include "messaging/CMessageBase.h"

namespace history_test {

// A history listener that writes each call into its journal ("<name> <label> <args>"), items by their history id,
// and keeps the replayed messages. Any thread.
class RecordingReader : public IHistoryReaderCallback {
public:
    explicit RecordingReader(std::string label = std::string()) : m_label(std::move(label)) {}

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override {
        {
            // The block ends the lock before Note, which takes the same non-recursive mutex and
            // would otherwise deadlock. Storing the message first also means that whoever sees a
            // "replay" line finds its message in Replays.
            std::lock_guard lock(m_mutex);
            m_replays.push_back(message);
        }
        Note("replay", failed ? "failed" : "ok");
    }
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override { Note("added", Id(item)); }
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override { Note("updated", Id(item)); }
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override {
        std::string args = serverId;
        args += incoming ? " in " : " out ";
        args += std::to_string(status);
        Note("status", args);
    }
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) override {
        // The item itself comes first, then the listed ones in their order, all parted by single
        // spaces.
        std::string ids = Id(item);
        for (const auto& listed : items) {
            ids += ' ';
            ids += Id(listed);
        }
        Note("changed", ids);
    }
    void OnItemReadChanged(const std::shared_ptr<CHistoryItem>& item) override { Note("read", Id(item)); }

    std::vector<std::string> Journal() const {
        std::lock_guard lock(m_mutex);
        return m_journal;
    }
    std::vector<std::shared_ptr<MESSAGING::CMessageBase>> Replays() const {
        std::lock_guard lock(m_mutex);
        return m_replays;
    }
    // A null item is written as "-", so the call still shows in the journal.
    static std::string Id(const std::shared_ptr<CHistoryItem>& item) { return item ? item->GetHistoryId() : "-"; }

protected:
    // Called without the mutex held, so an override may use Journal or Replays around its call to
    // this one.
    virtual void Note(const std::string& name, const std::string& args) {
        std::lock_guard lock(m_mutex);
        std::string line = name;
        // An empty label is left out together with its space: "added 12" without one, "added a 12"
        // with the label "a".
        if (!m_label.empty()) {
            line += ' ';
            line += m_label;
        }
        line += ' ';
        line += args;
        m_journal.push_back(line);
    }

private:
    const std::string m_label;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_journal;
    std::vector<std::shared_ptr<MESSAGING::CMessageBase>> m_replays;
};

}  // namespace history_test
