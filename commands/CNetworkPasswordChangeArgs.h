#pragma once

#include <string>
#include <utility>

#include "commands/CNetworkMessageArgs.h"

// The arguments of a password change: the new and the current password hash (UTF-8), as the wizard supplies them.
class CNetworkPasswordChangeArgs : public CNetworkMessageArgs {
public:
    CNetworkPasswordChangeArgs(CClient* client, std::string newHash, std::string currentHash)
        : CNetworkMessageArgs(client), m_newHash(std::move(newHash)), m_currentHash(std::move(currentHash)) {}

    const std::string& GetNewHash() const { return m_newHash; }
    const std::string& GetCurrentHash() const { return m_currentHash; }

private:
    std::string m_newHash;
    std::string m_currentHash;
};
