#include "foundation/ClientLog.h"

#include "app/CClient.h"

CLogger* ClientLogger(CClient* client) {
    return client ? client->GetLog() : nullptr;
}
