#include "session/CReconnectManager.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/LogTags.h"

namespace {

constexpr std::uint64_t kUpdateTimeoutMs = 60000;

void LogManager(CClient* client, const wchar_t* text) {
    LogTagToClient(client, kLogTagConnection, kLogInfo, L"%s", text);
}

}  // namespace

CReconnectManager::CReconnectManager(CClient* client) : m_client(client) {}

void CReconnectManager::BeginSnUpdate() {
    LogManager(m_client, L"RM:Start sn update");
    m_startTick = GetTickCount64Ms();
    m_running = true;
    m_finishedNormally = false;
    m_reconnectPending = false;
}

void CReconnectManager::OnSnUpdateFinished(bool dropPending) {
    LogManager(m_client, L"RM:Finished sn update normally");
    m_finishedNormally = true;
    m_running = false;
    if (!dropPending) {
        PassOnPending();
    }
}

void CReconnectManager::EndSnUpdateScope() {
    if (m_running || !m_finishedNormally) {
        LogManager(m_client, L"RM:Finished sn update / out of scope!");
        PassOnPending();
    }
    m_running = false;
}

void CReconnectManager::CheckTimeout() {
    if (!m_running || GetTickCount64Ms() - m_startTick <= kUpdateTimeoutMs) {
        return;
    }
    m_reconnectPending = true;
    // Only the caller that ends the update reports its time-out.
    if (!m_running.exchange(false)) {
        return;
    }
    m_finishedNormally = false;
    LogManager(m_client, L"RM:Timeout!");
    if (m_client) {
        m_client->OnReconnectRequired();
    }
}

bool CReconnectManager::ScheduleReconnect() {
    const bool running = m_running;
    if (running) {
        m_reconnectPending = true;
        LogManager(m_client, L"RM:Schedule reconnect!");
    }
    return !running;
}

void CReconnectManager::PassOnPending() {
    if (m_reconnectPending.exchange(false) && m_client) {
        m_client->OnReconnectRequired();
    }
}
