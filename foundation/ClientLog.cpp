#include "foundation/ClientLog.h"

#include "app/CClient.h"

CLogger* foundation::ClientLogger(CClient* client) {
    return client ? client->GetLog() : nullptr;
}
