#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/IPostage.h"
#include "commands/Services.h"
#include "platform/kernel/Time.h"

class CNetworkSendContent;

// A text or location in the postage queue until one of its attempts delivers it: the first attempt records it in
// the history (through `commands::Services`), and every attempt is a fresh fan-out job of the same item, the later
// ones through the recipient's primary location where it allows that. An item that cannot have its history item
// (no history manager) builds no job and is given up. Its time stamp is its creation time.
class CGenericMaggot : public IPostage {
public:
    const std::shared_ptr<CHistoryItem>& GetStoredItem() const { return m_historyItem; }

protected:
    CGenericMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                   std::vector<std::uint8_t> contentKey, commands::Services services);

    std::shared_ptr<CNetworkJob> CreateJob(CClient* client) final;
    // Makes the history item of the content once; empty when it cannot be made or the content is refused.
    virtual std::shared_ptr<CHistoryItem> GetHistoryItem(CClient* client) = 0;
    // The job of one attempt, for the stored history item.
    virtual std::shared_ptr<CNetworkSendContent> MakeJob(CClient* client) = 0;

    const std::shared_ptr<BUDDY_::CItem>& GetRecipient() const { return m_recipient; }
    const std::string& GetEid() const { return m_eid; }
    const plat::FILETIME& GetCreated() const { return m_created; }
    const commands::Services& GetServices() const { return m_services; }
    // Keeps the first history item made.
    std::shared_ptr<CHistoryItem> Store(std::shared_ptr<CHistoryItem> item);

private:
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::vector<std::uint8_t> m_contentKey;
    const std::string m_eid;
    const commands::Services m_services;
    std::shared_ptr<CHistoryItem> m_historyItem;
    bool m_notFirst = false;
    plat::FILETIME m_created{};
};
