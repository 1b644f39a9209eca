/*
 * Keeps the map's two log lines out of the template, so that its header needs neither the logging
 * nor the thread header.
 */
#include "messaging/CTunnelChecker.h"

#include "foundation/ClientLog.h"
#include "platform/kernel/Thread.h"

namespace MESSAGING {

void LogTunnelMapLine(CClient* controller, bool deadlock) {
    if (deadlock) {
        LogToClient(controller, kLogError, L"FuzzyMap deadlock, thread %d will write key like )",
                    static_cast<int>(plat::GetCurrentThreadId()));
    } else {
        LogToClient(controller, kLogError, L"FuzzyMap has failed to store the value");
    }
}

}  // namespace MESSAGING
