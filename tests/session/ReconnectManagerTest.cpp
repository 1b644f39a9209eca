/*
 * Drives CReconnectManager through the life of an update on a virtual clock and checks when it
 * asks the client to reconnect. Each scenario is a list of calls that Perform carries out one by
 * one; afterwards the number of OnReconnectRequired calls and the manager's own log lines must
 * match. An update begins, may be asked for a reconnect, may finish, and at last its scope ends,
 * and the outcome depends on which of these steps took place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "session/CReconnectManager.h"
#include "tests/support/RecordingClient.h"

namespace {

// One call of a scenario: an operation of the manager, or a step of the clock.
struct Call {
    // The two Finished kinds differ in the flag passed to OnSnUpdateFinished. The field ms is read
    // for Advance only, and mayReconnect for Schedule only.
    enum Kind { Begin, Schedule, Finished, FinishedKeepingPending, EndScope, Check, Advance } kind;
    std::uint64_t ms = 0;
    // What ScheduleReconnect answers.
    bool mayReconnect = false;
};

struct Scenario {
    const char* name;
    std::vector<Call> calls;
    std::size_t reconnects;
    std::vector<std::wstring> lines;
};

// The manager's lines, from "RM:" on, in order.
std::vector<std::wstring> ManagerLines(test::RecordingClient& client) {
    std::vector<std::wstring> lines;
    for (const auto& entry : client.Log().Entries()) {
        if (const auto at = entry.line.find(L"RM:"); at != std::wstring::npos) {
            std::wstring line = entry.line.substr(at);
            // Cuts off the line break at the end. The text begins with "RM:", so a character to
            // keep is always found.
            line.erase(line.find_last_not_of(L"\r\n") + 1);
            lines.push_back(line);
        }
    }
    return lines;
}

void Perform(CReconnectManager& manager, plat::VirtualClock& clock, const Call& call) {
    switch (call.kind) {
        case Call::Begin:
            manager.BeginSnUpdate();
            break;
        case Call::Schedule:
            // The answer is checked at this step: false while an update is running, which holds
            // the request back, and true when none is, which leaves the reconnect to the caller.
            EXPECT_EQ(manager.ScheduleReconnect(), call.mayReconnect);
            break;
        case Call::Finished:
            manager.OnSnUpdateFinished(false);
            break;
        case Call::FinishedKeepingPending:
            manager.OnSnUpdateFinished(true);
            break;
        case Call::EndScope:
            manager.EndSnUpdateScope();
            break;
        case Call::Check:
            manager.CheckTimeout();
            break;
        case Call::Advance:
            clock.Advance(call.ms);
            break;
    }
}

TEST(ReconnectManagerTest, EachScenarioPassesOnTheRequestsItShould) {
    const std::wstring start = L"RM:Start sn update";
    const std::wstring schedule = L"RM:Schedule reconnect!";
    const std::wstring normally = L"RM:Finished sn update normally";
    const std::wstring outOfScope = L"RM:Finished sn update / out of scope!";
    const std::wstring timeout = L"RM:Timeout!";
    // Finishing with true drops a noted request (0 calls), finishing with false passes it on (1).
    // If the scope ends without a finish, the manager logs that and passes the request on; after a
    // finish, the end of the scope logs nothing more. The timeout needs more than 60000 ms: the
    // check at 60000 is silent, the first at 60001 logs, and the next does not log again. That
    // scenario ends with two calls although no reconnect was requested.
    const std::vector<Scenario> scenarios = {
        {"a request during an update that finishes keeping it, then the scope ends",
         {{Call::Begin}, {Call::Schedule}, {Call::FinishedKeepingPending}, {Call::EndScope}},
         0,
         {start, schedule, normally}},
        {"a request during an update that ends with a lost connection",
         {{Call::Begin}, {Call::Schedule}, {Call::Finished}, {Call::EndScope}},
         1,
         {start, schedule, normally}},
        {"a request during an update whose job goes without finishing",
         {{Call::Begin}, {Call::Schedule}, {Call::EndScope}},
         1,
         {start, schedule, outOfScope}},
        {"an update still running after 60001 ms, then its job goes",
         {{Call::Begin},
          {Call::Advance, 60000},
          {Call::Check},
          {Call::Advance, 1},
          {Call::Check},
          {Call::Check},
          {Call::EndScope}},
         2,
         {start, timeout, outOfScope}},
        {"a request without an update", {{Call::Schedule, 0, true}}, 0, {}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Each scenario gets its own clock, client and manager, so nothing carries over. The clock
        // is set up before the manager and outlives it, so the manager runs on virtual time
        // throughout.
        plat::ScopedVirtualClock clock;
        test::RecordingClient client;
        CReconnectManager manager(&client);
        for (const Call& call : scenario.calls) {
            Perform(manager, *clock, call);
        }
        EXPECT_EQ(client.Calls("OnReconnectRequired"), scenario.reconnects);
        EXPECT_EQ(ManagerLines(client), scenario.lines);
    }
}

TEST(ReconnectManagerTest, ARequestNotedDuringAnEarlierUpdateIsForgottenByTheNext) {
    plat::ScopedVirtualClock clock;
    test::RecordingClient client;
    CReconnectManager manager(&client);
    manager.BeginSnUpdate();
    EXPECT_FALSE(manager.ScheduleReconnect());
    // The second begin clears the request noted above. Without that, finishing with false would
    // pass it on, as in the scenario of the lost connection, and the count would be 1.
    manager.BeginSnUpdate();
    manager.OnSnUpdateFinished(false);
    manager.EndSnUpdateScope();
    EXPECT_EQ(client.Calls("OnReconnectRequired"), 0u);
}

}  // namespace
