#pragma once

#include <atomic>
#include <cstdint>

class CClient;

// Keeps a request to re-attach the supernode link from colliding with a refresh of the client's locations at the
// supernode: while a supernode update runs, a reconnect request is noted rather than carried out, and when the update
// ends it is dropped or passed back to the controller, as the update's end decides. An update that runs for more
// than 60000 ms is given up and becomes a reconnect request.
//
// The update job, the controller's notifications and its self-check call it from their own threads; the flags are
// atomics, each operation taking its steps in a fixed order, and a pending request is taken by one caller only.
class CReconnectManager {
public:
    explicit CReconnectManager(CClient* client);

    void BeginSnUpdate();
    // With `dropPending`, a request noted during the update stays noted and nothing is called.
    void OnSnUpdateFinished(bool dropPending);
    // The update job is going away; an update that never reported its end passes a noted request on.
    void EndSnUpdateScope();
    void CheckTimeout();
    // True when the caller may reconnect now; otherwise the request is noted for the end of the update.
    bool ScheduleReconnect();

private:
    // Clears a noted request and, when there was one, asks the controller to reconnect.
    void PassOnPending();

    CClient* const m_client;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finishedNormally{false};
    std::atomic<bool> m_reconnectPending{false};
    std::atomic<std::uint64_t> m_startTick{0};
};
