#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/CNetworkJob.h"
#include "platform/kernel/Types.h"
#include "session/SupernodeJobKind.h"

class CClient;
class CConnection;
class CDispatcher;
class CNetworkLocation;
class CProtocolParser;

// A supernode job: subscribes at the first current supernode that accepts (a first sign-in, a re-sign-in, a
// location update, an offline-mode check) or unsubscribes from it (a sign-out), trying the current supernodes in
// turn and dropping each that fails; a client that knows none first asks the primary supernodes for the nearest.
// It reports through the controller. Runs once, blocking the network job runner's thread during each exchange;
// `Cancel` may come from any thread and stops the run before the next address.
//
// The exchange with one supernode sends one request, reads the reply, checks that the network's dispatch account
// sent it and takes the session's parameters from it (the negotiated features, the media key, the "mps" value, the
// client's own locations). A TCP connection that served a successful exchange becomes the supernode link's pipe,
// with the bytes that arrived behind the reply: up to 20 s of reading.
class CNetworkLocationSendInt : public CNetworkJob {
public:
    // `start` is passed on to the controller with a success, which `notify` reports; `sparePipe` keeps an existing
    // pipe.
    CNetworkLocationSendInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher, SupernodeJobKind kind,
                            bool start = false, bool notify = false, bool sparePipe = false);

    // Runs the job once; it is done afterwards.
    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override { m_cancel = true; }
    virtual void Run();
    // From its start, the run waits for sends and replies `totalMs` at most altogether (0: each wait its own 20 s);
    // set before the run. A read on a TCP connection still waits up to 15 s for bytes whatever is left.
    void LimitWaits(plat::DWORD totalMs) { m_waitLimitMs = totalMs; }

    // Sends `body` to `location`. True when the reply said "success" and passed every check (`success` is then set
    // too); otherwise false with the reason in `error`. `sparePipe` keeps an existing pipe: the exchange then goes
    // by UDP.
    bool Exchange(const CNetworkLocation& location, const std::string& body, bool sparePipe, bool& success,
                  std::string& error);

private:
    enum class RunEnd { Finished, Failed, NoSupernodeLeft };

    // The part of the run that holds the job guard; a failure to report comes back in `code` and `text`.
    RunEnd RunGuarded(int& code, std::string& text);
    // Makes sure a current supernode is known, asking the primary ones when needed; false with the failure text.
    bool LocateSupernodes(std::string& text);
    // Looks up the user's other instances and kicks them; false when the sign-in was cancelled meanwhile.
    bool KickOldLocations();
    // The loop over the current supernodes; true when the run ended in it, false when no address was left, it was
    // cancelled or a re-sign-in was refused with `reason`.
    bool TryCurrentSupernodes(const std::string& body, std::string& reason);
    void OnSubscribed(const CNetworkLocation& location);
    void AfterLoop(const std::string& reason);
    std::wstring LocationText(const CNetworkLocation& location) const;

    std::shared_ptr<CConnection> Connect(const CNetworkLocation& location, bool sparePipe, std::string& error);
    bool Send(CConnection& connection, const CNetworkLocation& location, const std::string& body, std::string& error);
    bool Read(CConnection& connection, const CNetworkLocation& location, CProtocolParser& parser, Json::Value& reply,
              std::string& error);
    // The parameters of a successful reply; false when it gave no own location.
    bool TakeParameters(const Json::Value& reply, bool checked, std::string& error);
    // Hands a TCP connection that served the exchange to the link as its pipe.
    void HandOverPipe(const std::shared_ptr<CConnection>& connection, CProtocolParser& parser);
    std::wstring AddressText(const CNetworkLocation& location) const;
    bool IsFirstSignIn() const { return m_kind == SupernodeJobKind::SignIn; }
    // How long the next send or read waits: its 20 s, or what is left of the run's limit.
    plat::DWORD NextWaitMs() const;

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const SupernodeJobKind m_kind;
    const bool m_start;
    const bool m_notify;
    const bool m_sparePipe;
    plat::DWORD m_waitLimitMs = 0;
    // The tick by which the run's waits end; 0 without a limit.
    std::uint64_t m_waitDeadline = 0;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
};
