/*
 * Keeps the emergency records in three lists and moves them by id: media that comes before its
 * start waits in m_pending, a start fills m_active, leaving moves records to m_left, and an end
 * takes the record out of whichever of those two has it. The methods change the lists under
 * m_mutex, note the outcome in locals, and call the controller, the history and the log after
 * unlocking. Whether an alert window is due is decided by the record's own shown mark, so pushed
 * media, stored media and the reply of running emergencies can compete without opening two
 * windows.
 */
#include "app/controller/CEmergencyManager.h"

#include <algorithm>

#include "app/controller/CEmergencyData.h"
#include "app/controller/EmergencyReply.h"
#include "client/CClient.h"
#include "commands/CNetworkGetChannelEmergencies.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"

namespace {

// The history's event codes of an emergency.
constexpr int kEventStarted = 13;
constexpr int kEventEnded = 14;
constexpr int kEventLeft = 15;

// Ids are compared byte for byte.
template <class List>
auto FindById(List& list, const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& record) { return record->GetEmergencyId() == id; });
}

// For the member lists the caller holds m_mutex. The pointer is returned by copy, so the record
// stays valid after the lock is left, even if another thread takes it off the list.
std::shared_ptr<CEmergencyData> Find(const CEmergencyManager::EmergencyList& list, const std::string& id) {
    const auto found = FindById(list, id);
    return found != list.end() ? *found : nullptr;
}

std::shared_ptr<CEmergencyData> Take(CEmergencyManager::EmergencyList& list, const std::string& id) {
    const auto found = FindById(list, id);
    if (found == list.end()) {
        return nullptr;
    }
    // Copied before the erase, which destroys the list's own pointer.
    auto record = *found;
    list.erase(found);
    return record;
}

void RecordEvent(CClient* client, const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& author, int code,
                 const std::string& emergencyId) {
    // Without a history manager the event is dropped and the emergency goes on as usual.
    if (const auto history = client->GetHistoryManager()) {
        history->AddEmergencyEvent(channel, Utf8ToWide(author), code, emergencyId);
    }
}

void RecordEvent(CClient* client, const CEmergencyData& record, int code) {
    RecordEvent(client, record.GetChannel(), record.GetAuthor(), code, record.GetEmergencyId());
}

}  // namespace

CEmergencyManager::CEmergencyManager(CClient* client) : m_client(client) {}

void CEmergencyManager::OnEmergencyStart(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& author,
                                         const std::string& emergencyId) {
    const auto record = std::make_shared<CEmergencyData>(channel, author, emergencyId);
    std::shared_ptr<CEmergencyData> pending;
    bool conflict = false;
    {
        std::lock_guard lock(m_mutex);
        // Tested in the same lock section as the append, so two starts of one id cannot both
        // become active. Only the active list counts as a conflict.
        conflict = Find(m_active, emergencyId) != nullptr;
        if (!conflict) {
            m_active.push_back(record);
            // Taken in the section that makes the record active: media arriving earlier is in the
            // pending record, media arriving later finds the active one, and none falls in
            // between.
            pending = Take(m_pending, emergencyId);
        }
    }
    if (conflict) {
        LogToClient(m_client, 2, L"EmergencyManager: id conflict");
        return;
    }
    // m_mutex is not recursive, so a call from the controller back into this manager would
    // deadlock if the lock were still held here. The start is told before the waiting media can
    // request the window.
    m_client->OnEmergencyStarted(record);
    RecordEvent(m_client, *record, kEventStarted);
    if (!pending) {
        return;
    }
    bool complete = false;
    for (const std::shared_ptr<CHistoryItem>& item :
         {pending->GetVoiceMessage(), pending->GetCallAlert(), std::shared_ptr<CHistoryItem>(pending->GetLocation())}) {
        // AddItem stands left of the || so that it runs for each item held, even once complete is
        // true. With all three waiting, the voice message gives false, the call alert true and the
        // location false, and complete stays true.
        complete = (item && record->AddItem(item)) || complete;
    }
    if (complete) {
        m_client->OpenEmergencyDialog(record);
    }
}

void CEmergencyManager::OnEmergencyEnd(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& author,
                                       const std::string& emergencyId) {
    // Built from the arguments and not from a record, so the end reaches the history even when no
    // list knows the id.
    RecordEvent(m_client, channel, author, kEventEnded, emergencyId);
    std::shared_ptr<CEmergencyData> ended;
    bool noneLeft = false;
    bool known = true;
    {
        std::lock_guard lock(m_mutex);
        ended = Take(m_active, emergencyId);
        // Read in the same section as the removal, so the answer belongs to the list as this end
        // left it.
        noneLeft = m_active.empty();
        // The left list is searched only when the id was not active. A left emergency is removed
        // without a call to the controller, which LeaveAll has already told of its end.
        known = ended || Take(m_left, emergencyId);
    }
    if (ended) {
        m_client->OnEmergencyEnded(ended, noneLeft);
    } else if (!known) {
        LogToClient(m_client, 2, L"EmergencyManager: missing id %s", Utf8ToWide(emergencyId));
    }
}

void CEmergencyManager::PrecacheMedia(const std::shared_ptr<CHistoryItem>& item) {
    if (!item || item->GetEmergencyId().empty()) {
        return;
    }
    const std::string& emergencyId = item->GetEmergencyId();
    std::shared_ptr<CEmergencyData> complete;
    bool pended = false;
    {
        std::lock_guard lock(m_mutex);
        if (const auto active = Find(m_active, emergencyId)) {
            // The record's lock is taken inside m_mutex here, so code holding a record's lock must
            // not enter the manager.
            complete = active->AddItem(item) ? active : nullptr;
        } else if (const auto left = Find(m_left, emergencyId)) {
            // The result is dropped on purpose: an emergency the user left collects media but
            // requests no window.
            left->AddItem(item);
        } else {
            auto pending = Find(m_pending, emergencyId);
            if (!pending) {
                // The media item supplies only the id; channel and author come with the start,
                // which makes a record of its own.
                pending = std::make_shared<CEmergencyData>(nullptr, std::string(), emergencyId);
                m_pending.push_back(pending);
            }
            // A true result is of no use yet. OnEmergencyStart replays the media into a new
            // record, whose shown mark is still unset, and that replay decides about the window.
            pending->AddItem(item);
            pended = true;
        }
    }
    if (complete) {
        m_client->OpenEmergencyDialog(complete);
    }
    if (pended) {
        LogToClient(m_client, 0, L"EmergencyManager: precache media for %s", Utf8ToWide(emergencyId));
    }
}

void CEmergencyManager::OnEmergenciesReceived(const std::shared_ptr<CNetworkJob>& job, bool success) {
    // The cast gives null for a null job or one of another type, and the completion is then
    // ignored.
    const auto request = std::dynamic_pointer_cast<CNetworkGetChannelEmergencies>(job);
    if (success && request) {
        TakeRunningEmergencies(request->GetEmergencies());
    }
}

void CEmergencyManager::TakeRunningEmergencies(const Json::Value& reply) {
    const controller::ExistingEmergencies existing = controller::ReadEmergencyReply(m_client, reply);
    EmergencyList taken;
    for (const auto& record : existing.emergencies) {
        if (!TakeExisting(record)) {
            continue;
        }
        taken.push_back(record);
        m_client->OnEmergencyStarted(record);
        RecordEvent(m_client, *record, kEventStarted);
        // True means the history already had a location, so the one in the reply is not needed.
        if (PrecacheStoredMedia(record)) {
            continue;
        }
        // As if the reply's location had just arrived, which brings it back to the manager.
        if (const auto* first = existing.FirstLocationOf(record->GetEmergencyId())) {
            m_client->OnLocationReceived(first->channel, first->location);
        }
    }
    for (const auto& record : taken) {
        // Runs after the media of all taken records was handed over. A record whose stored call
        // alert and location already opened the window gives false here; one that lacks either is
        // opened now with what it has.
        if (record->MarkShown()) {
            m_client->OpenEmergencyDialog(record);
        }
    }
}

// The test and the append are one lock section: a start of the same id on the network thread meanwhile would
// otherwise make two active records of one emergency, of which one end removes only one.
bool CEmergencyManager::TakeExisting(const std::shared_ptr<CEmergencyData>& record) {
    {
        std::lock_guard lock(m_mutex);
        if (Find(m_active, record->GetEmergencyId())) {
            return false;
        }
        m_active.push_back(record);
    }
    LogToClient(m_client, 0, L"EmergencyManager: notify about the existing emergency %s / %s",
                Utf8ToWide(record->GetEmergencyId()), Utf8ToWide(record->GetAuthor()));
    return true;
}

bool CEmergencyManager::PrecacheStoredMedia(const std::shared_ptr<CEmergencyData>& record) {
    const auto history = m_client->GetHistoryManager();
    if (!history) {
        return false;
    }
    HistoryItemList items;
    history->FindByEmergencyId(record->GetEmergencyId(), items);
    bool located = false;
    for (const auto& item : items) {
        // Finds the record again by its id, so TakeExisting must have made it active first;
        // otherwise the items would be put aside in m_pending.
        PrecacheMedia(item);
        located = located || item->IsLocation();
    }
    return located;
}

// The copy lets the caller iterate without the lock; the records in it are shared, not copied.
CEmergencyManager::EmergencyList CEmergencyManager::GetActiveEmergencies() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

std::shared_ptr<CEmergencyData> CEmergencyManager::FindEmergency(const std::string& emergencyId) const {
    std::lock_guard lock(m_mutex);
    if (auto active = Find(m_active, emergencyId)) {
        return active;
    }
    return Find(m_left, emergencyId);
}

void CEmergencyManager::LeaveAll() {
    EmergencyList left;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties m_active in one step and keeps the records for the report. They are in
        // m_left before the lock is released, so media arriving during the report still finds
        // them.
        left.swap(m_active);
        m_left.insert(m_left.end(), left.begin(), left.end());
    }
    ReportEnded(left, kEventLeft);
}

void CEmergencyManager::Reset() {
    EmergencyList ended;
    {
        std::lock_guard lock(m_mutex);
        m_left.clear();
        // The records are moved to a local list so that they can be reported after unlocking.
        ended.swap(m_active);
    }
    ReportEnded(ended, std::nullopt);
}

void CEmergencyManager::ReportEnded(const EmergencyList& records, std::optional<int> event) {
    for (std::size_t index = 0; index < records.size(); ++index) {
        // For three records the flag is false, false, true; an empty list makes no call at all.
        m_client->OnEmergencyEnded(records[index], index + 1 == records.size());
        if (event) {
            RecordEvent(m_client, *records[index], *event);
        }
    }
}
