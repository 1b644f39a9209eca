/*
 * Finds a client's logger, passing a null client through as null.
 */
#include "foundation/ClientLog.h"

#include "client/CClient.h"

CLogger* foundation::ClientLogger(CClient* client) {
    return client ? client->GetLog() : nullptr;
}
