#include "audio/FileFetchState.h"

#include "platform/Sync.h"

FileFetchState::FileFetchState() : stopEvent(plat::CreateEvent(false, false)) {}

FileFetchState::~FileFetchState() {
    plat::CloseHandle(stopEvent);
}
