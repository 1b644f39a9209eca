/*
 * Settles whether a start runs on or ends with an exit code, and hands over a pending command
 * while polling for the other instance's end.
 */
#include "app/entry/SingleInstanceStart.h"

#include "app/entry/RemoteSwitches.h"
#include "app/entry/StartEvents.h"
#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"

std::optional<int> CheckRunningInstance(SingleInstance& singleInstance, const std::wstring& networkName,
                                        bool allowMultipleInstances, const std::string& pendingCommand,
                                        const std::function<bool()>& exitRequested, CLogger* log) {
    if (!singleInstance.CheckSingleInstance(networkName, allowMultipleInstances)) {
        return std::nullopt;
    }
    if (pendingCommand.empty()) {
        return 0;
    }
    Log(log, kLogInfo, L"Another instance has started meanwhile: the command goes to it once it listens");
    bool tookOver = false;
    const RemoteDelivery delivery = HandOverRemoteCommand(pendingCommand, [&] {
        // Asked first, so that a start about to end does not take the event.
        if (exitRequested()) {
            return false;
        }
        tookOver = singleInstance.TakeOver(networkName);
        return !tookOver;
    });
    // Tested before `delivery`, which is NoInstance after a takeover.
    if (tookOver) {
        Log(log, kLogInfo, L"The other instance has ended before it listened: the command is run here");
        return std::nullopt;
    }
    // NoInstance gets here only after an exit request, and gives 0.
    return delivery == RemoteDelivery::Failed ? 1 : 0;
}
