#pragma once

#include "commands/CGenericMaggot.h"
#include "commands/ContentBodies.h"

// A location the user sends, in the postage queue (`CNetworkGeolocationMessage` at each attempt). A latitude,
// longitude or accuracy that is not a finite number is refused before anything is recorded or sent: the item is
// given up.
class CGeolocationMaggot : public CGenericMaggot {
public:
    CGeolocationMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient, double latitude,
                       double longitude, double accuracy, std::wstring place, std::string eid,
                       std::vector<std::uint8_t> contentKey, commands::Services services);

protected:
    std::shared_ptr<CHistoryItem> GetHistoryItem(CClient* client) override;
    std::shared_ptr<CNetworkSendContent> MakeJob(CClient* client) override;

private:
    bool IsFinite(CClient* client) const;

    const commands::LocationContent m_location;
};
