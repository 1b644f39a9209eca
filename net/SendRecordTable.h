#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "net/CSendRecord.h"

class CClient;
class CDuplicateFilter;

// The supernode link's messages awaiting confirmation, sorted by id. Callers' threads add, forget and detach
// them; the receiving thread drops, transmits and confirms them, taking the lock through a timed guard with its
// run's stop flag, and gives up when the flag is raised. Subscriptions are told while the lock is held, and any
// last reference to one is released only after it.
class SendRecordTable {
public:
    static constexpr std::uint64_t kMaxAgeMs = 30000;

    explicit SendRecordTable(CClient* client) : m_client(client) {}

    void Insert(CSendRecord record);
    void Forget(const std::string& id);
    void Detach(const std::string& id);

    // Drops the records older than 30 s, and those whose sends ran out, telling each subscription of the failure.
    void DropFinished(std::uint64_t now, const std::atomic<bool>& stop);
    // Hands every record that is due to `transmit`, which gives how many transmissions it made (pipe, UDP);
    // each counts as one send.
    void TransmitDue(std::uint64_t now, const std::atomic<bool>& stop,
                     const std::function<int(const CSendRecord&)>& transmit);
    // The tick from which DropFinished or TransmitDue has a record to deal with; net::kNeverDue when none is held.
    std::uint64_t NextDue(const std::atomic<bool>& stop);
    // A confirmation, or with `json` a JSON envelope, for the newest record of `cid`: the record is delivered when
    // `rid` is its reply id, or for a JSON envelope whose pair `filter` has not seen yet.
    void Confirm(const std::string& cid, const std::string& rid, bool json, const CDuplicateFilter& filter,
                 const std::atomic<bool>& stop);

private:
    CClient* m_client;
    THREAD_MISC::CLock m_lock;
    std::vector<CSendRecord> m_records;
};
