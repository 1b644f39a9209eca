#pragma once

#include <string>
#include <utility>

#include "commands/CNetworkMessageArgs.h"

// The arguments of a load-server request about a channel known by its name: the name (UTF-8) and a flag.
class CNetworkLSCommandArg2 : public CNetworkMessageArgs {
public:
    CNetworkLSCommandArg2(CClient* client, std::string name, bool flag)
        : CNetworkMessageArgs(client), m_name(std::move(name)), m_flag(flag) {}

    const std::string& GetName() const { return m_name; }
    bool GetFlag() const { return m_flag; }

private:
    std::string m_name;
    bool m_flag;
};
