/*
 * Supplies the two steps the base class runs for each attempt: the history item of a location,
 * then the job that sends it. The coordinates are checked first, so a refused location gets
 * neither a history entry nor a job. The job reads the item that the first step stored, which is
 * why MakeJob relies on GetHistoryItem having run.
 */
#include "commands/CGeolocationMaggot.h"

#include <cmath>

#include "client/CClient.h"
#include "commands/CNetworkGeolocationMessage.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"

CGeolocationMaggot::CGeolocationMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                                       double latitude, double longitude, double accuracy, std::wstring place,
                                       std::string eid, std::vector<std::uint8_t> contentKey,
                                       commands::Services services)
    : CGenericMaggot(std::move(owner), std::move(recipient), std::move(eid), std::move(contentKey),
                     std::move(services)),
      m_location{latitude, longitude, accuracy, std::move(place)} {}

std::shared_ptr<CHistoryItem> CGeolocationMaggot::GetHistoryItem(CClient* client) {
    if (!IsFinite(client)) {
        return nullptr;
    }
    const auto& add = GetServices().addOutgoingLocation;
    // Recorded once: a retry finds the stored item and skips this. Without the service nothing is
    // stored, the result is empty and the base class builds no job.
    if (!GetStoredItem() && add) {
        Store(add(GetRecipient(), m_location.latitude, m_location.longitude, m_location.accuracy, m_location.place,
                  GetEid()));
    }
    return GetStoredItem();
}

std::shared_ptr<CNetworkSendContent> CGeolocationMaggot::MakeJob(CClient* client) {
    // The creation time is converted to server time anew at each attempt, while the time itself
    // stays that of the item.
    return std::make_shared<CNetworkGeolocationMessage>(client, GetRecipient(), GetEid(), GetStoredItem(),
                                                        client->ToServerTime(&GetCreated()), m_location, GetServices(),
                                                        MakeAttemptCallback());
}

// A body cannot carry "nan" or "inf": such a location is not sent at all.
bool CGeolocationMaggot::IsFinite(CClient* client) const {
    // One bad value is enough: a finite latitude and longitude with a NaN accuracy is still
    // refused.
    if (std::isfinite(m_location.latitude) && std::isfinite(m_location.longitude) &&
        std::isfinite(m_location.accuracy)) {
        return true;
    }
    LogToClient(client, kLogError, L"Location to %s not sent: its coordinates are not finite numbers",
                GetRecipient() ? GetRecipient()->GetName() : std::wstring());
    return false;
}
