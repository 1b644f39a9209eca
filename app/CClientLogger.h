#pragma once

#include "app/CClient.h"
#include "foundation/CLogger.h"

// A client that owns its logger: the logger is created with the client and lives as long as it.
class CClientLogger : public CClient {
public:
    CLogger* GetLog() override { return &m_logger; }

private:
    CLogger m_logger;
};
