/*
 * Creates the stop event unsignalled and auto-reset, and closes it on destruction.
 */
#include "audio/FileFetchState.h"

#include "platform/kernel/Sync.h"

FileFetchState::FileFetchState() : stopEvent(plat::CreateEvent(false, false)) {}

FileFetchState::~FileFetchState() {
    plat::CloseHandle(stopEvent);
}
