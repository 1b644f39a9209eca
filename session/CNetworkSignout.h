#pragma once

#include <atomic>
#include <memory>

#include "net/CNetworkJob.h"
#include "platform/kernel/Types.h"
#include "session/CNetworkSupernodeSignOut.h"

class CClient;
class CDispatcher;

// The end of a session at the supernode: the unsubscription, after which the controller learns, with the value
// given at construction, that the user is signed out, whatever the supernode answered. It reports exactly once, also
// when its runner cancels it (at exit, or when the runner is cleared), so that the session never stays signing out;
// a cancel stops the unsubscription before its next supernode. Stepped by the network job runner; Cancel may come
// from any thread.
class CNetworkSignout : public CNetworkJob {
public:
    // `waitLimitMs`, when not 0, bounds the unsubscription's waits for its sending and its answer altogether.
    CNetworkSignout(CClient* client, std::shared_ptr<CDispatcher> dispatcher, int value, plat::DWORD waitLimitMs = 0);

    // The unsubscription runs whole in the first step.
    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override;

private:
    void ReportSignedOut();

    CClient* const m_client;
    CNetworkSupernodeSignOut m_signOut;
    const int m_value;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_reported{false};
};
