/*
 * Picks the watchdog class by system version and hands the caller shared ownership of it.
 */
#include "net/CreateIPWatchDog.h"

#include "foundation/SystemInfo.h"
#include "net/CIPWatchDogImplBase.h"
#include "net/CIPWatchDogImplFull.h"

std::shared_ptr<CIPWatchDog> CreateIPWatchDog(CLogger* log) {
    if (IsWindowsVistaOrLater()) {
        return std::make_shared<CIPWatchDogImplFull>(log);
    }
    return std::make_shared<CIPWatchDogImplBase>(log);
}
