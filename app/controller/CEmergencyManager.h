#pragma once

#include <json/value.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CClient;
class CEmergencyData;
class CHistoryItem;
class CNetworkJob;

namespace BUDDY_ {
class CItem;
}

// The emergencies the client knows, raised by users on the network's emergency channel: each start and end the
// service pushes, joined with the emergency's call alert, location and voice message as they arrive in any order,
// recorded in the history, and told to the controller (started, its alert window due, ended). Made with the
// controller and kept for the process's life; the lists are never saved.
//
// Threads: starts and ends come on the network thread, media on the threads that receive them, the reply of
// running emergencies on the job runner's thread, the reads from the UI thread. The lists are guarded by one lock;
// the controller, the history and the log are called outside it.
class CEmergencyManager {
public:
    using EmergencyList = std::vector<std::shared_ptr<CEmergencyData>>;

    explicit CEmergencyManager(CClient* client);

    // `author` is UTF-8.
    void OnEmergencyStart(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& author,
                          const std::string& emergencyId);
    void OnEmergencyEnd(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& author,
                        const std::string& emergencyId);
    // A received location, call alert or voice message; one without an emergency id is not the manager's.
    void PrecacheMedia(const std::shared_ptr<CHistoryItem>& item);
    // The completion of the request for the channel's running emergencies.
    void OnEmergenciesReceived(const std::shared_ptr<CNetworkJob>& job, bool success);
    // The successful request's reply: the channel's recent commands, of which the running emergencies not yet
    // active are started, their stored or reported media handed over, and their alert windows requested.
    void TakeRunningEmergencies(const Json::Value& reply);

    EmergencyList GetActiveEmergencies() const;
    // The active record of the id, else the left one; none when neither list has it.
    std::shared_ptr<CEmergencyData> FindEmergency(const std::string& emergencyId) const;
    // The user leaves emergency mode: every active emergency ends, recorded as left.
    void LeaveAll();
    // The session ended: every active emergency ends without a history event, and the left ones are forgotten.
    void Reset();

private:
    // Takes a running emergency of the reply into the active list unless the id is active by now; false then.
    bool TakeExisting(const std::shared_ptr<CEmergencyData>& record);
    // Hands the record its stored media; true when one of them was a location.
    bool PrecacheStoredMedia(const std::shared_ptr<CEmergencyData>& record);
    // Ends the records in the controller, the last one as the last emergency, each with the history `event`.
    void ReportEnded(const EmergencyList& records, std::optional<int> event);

    CClient* const m_client;
    mutable std::mutex m_mutex;
    // Started and neither ended nor left.
    EmergencyList m_active;
    // Left by the user, so that their media and end are still recognised.
    EmergencyList m_left;
    // Made for media whose emergency has not started yet.
    EmergencyList m_pending;
};
