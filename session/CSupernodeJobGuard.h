#pragma once

#include "client/CClient.h"

// Tells the controller that a supernode job runs, for as long as the guard lives.
class CSupernodeJobGuard {
public:
    explicit CSupernodeJobGuard(CClient* client) : m_client(client) { m_client->BeginSessionJob(); }
    ~CSupernodeJobGuard() { m_client->EndSessionJob(); }
    CSupernodeJobGuard(const CSupernodeJobGuard&) = delete;
    CSupernodeJobGuard& operator=(const CSupernodeJobGuard&) = delete;

private:
    CClient* const m_client;
};
