#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "foundation/CLock.h"
#include "messaging/CMessageInTunnel.h"
#include "messaging/CMessageOutTunnel.h"
#include "messaging/CTunnelChecker.h"
#include "net/INetworkJobCB.h"

class CClient;
class CSimpleNetworkMessage;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {
class CMessageBase;
class CMessageIn;
class CMessageOut;
}  // namespace MESSAGING

// The pre-set-up tunnels: up to 12 incoming ones by their sender's user name, each keeping the message its sender
// announced for the next burst of media, and one outgoing one, kept alive with "message_ka" every 5000 ms. It drops
// an incoming tunnel after 15001 ms without a keep-alive or 75001 ms without a message, unless its sender is
// talking; an outgoing one after two unanswered keep-alives or 75000 ms unused, with a "message_cancel", and at once
// when a pause through it was answered at none of its locations. A failed keep-alive starts one user check per
// contact at a time.
//
// Threads: the link's receiving thread (lookups, keep-alives received, removal), the UI thread (CheckTunnels,
// Reset), the controller's threads and the job runner (OnJobDone). The maps and the records lock themselves; the
// manager's lock guards the pending set-ups and the running check. Make it with make_shared: the keep-alive jobs
// report to it through a shared pointer.
class CMessageTunnelManager : public INetworkJobCB, public std::enable_shared_from_this<CMessageTunnelManager> {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using InRecord = std::shared_ptr<MESSAGING::CMessageInTunnel>;
    using OutRecord = std::shared_ptr<MESSAGING::CMessageOutTunnel>;

    static constexpr std::size_t kInTunnels = 12;
    static constexpr std::uint64_t kKeepAliveTimeoutMs = 15001;
    static constexpr std::uint64_t kMessageTimeoutMs = 75001;

    explicit CMessageTunnelManager(CClient* controller);

    // Incoming tunnels.
    bool SetupInTunnel(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    // By the contact's user name, else by the template's message id.
    InRecord FindInTunnel(const Item& contact, const std::string& id) const;
    InRecord FindInTunnelByNumber(const Item& contact, std::uint32_t number) const;
    std::shared_ptr<MESSAGING::CMessageIn> ReplaceTemplate(const InRecord& record,
                                                           const std::shared_ptr<MESSAGING::CMessageIn>& message);
    std::shared_ptr<MESSAGING::CMessageIn> RenewInTunnel(const InRecord& record, const std::string& uid);
    // Renews the tunnel whose template `message` is, once its playback stalled.
    void RenewInTunnelOf(MESSAGING::CMessageBase& message);
    void OnKeepAliveReceived(const InRecord& record);
    void RemoveInTunnel(const Item& contact);

    // The outgoing tunnel.
    OutRecord FindOutTunnel(const Item& contact) const;
    OutRecord FindOutTunnelFor(const Item& contact, const std::string& id) const;
    // True when the contact has no tunnel and none was requested yet.
    bool RequestOutTunnel(const Item& contact);
    bool SetupOutTunnel(const std::shared_ptr<MESSAGING::CMessageOut>& message, const Item& contact,
                        const std::shared_ptr<void>& reference);
    void ClearPending(const Item& contact);
    void CancelOutTunnel(const Item& contact);
    std::uint32_t GetBase(const OutRecord& record) const;
    std::uint32_t NextBase(const OutRecord& record, std::uint32_t lastIndex);
    bool KeepAliveDue(const OutRecord& record, std::uint64_t now);
    void ResetKeepAliveCount(const OutRecord& record);

    // On the UI thread, once a second.
    void CheckTunnels();
    // At sign-out and reconnect.
    void Reset();
    // On the job runner's thread: the end of a keep-alive or of a pause through the tunnel.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

private:
    void CheckInTunnels(const std::set<std::wstring>& active, std::uint64_t now);
    void CheckOutTunnels(const std::set<std::wstring>& active, std::uint64_t now);
    std::set<std::wstring> ActiveNames() const;
    // Posts a job on the network job runner.
    void Post(const std::shared_ptr<CNetworkJob>& job) const;
    void StartUserCheck(const Item& contact);
    void DropUnreachedTunnel(const CSimpleNetworkMessage& command);

    CClient* const m_controller;
    CTunnelChecker<MESSAGING::CMessageInTunnel> m_inTunnels;
    CTunnelChecker<MESSAGING::CMessageOutTunnel> m_outTunnels;
    std::weak_ptr<BUDDY_::CItem> m_pendingCheck;
    THREAD_MISC::CLock m_lock;
    // The names compared as they came; the contact list gives each its one spelling.
    std::set<std::wstring> m_pendingSetups;
};
