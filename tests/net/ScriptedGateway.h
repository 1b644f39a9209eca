#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

struct UPNPDev;

namespace test {

// An internet gateway device on a loopback HTTP server: its description and the SOAP actions of its IP
// connection service, answered from a script. Every action is recorded with its arguments.
class ScriptedGateway {
public:
    struct Action {
        std::string name;
        std::map<std::string, std::string> arguments;
    };
    // What the device answers; an error code other than 0 refuses the action.
    struct Script {
        // Not a reserved range: miniupnpc counts a router with a private external address as not connected.
        std::string externalAddress = "5.6.7.8";
        int addPortMappingError = 0;
        // Empty: the client of the AddPortMapping request.
        std::string reportedClient;
        // Empty: the internal port of the AddPortMapping request.
        std::string reportedPort;
    };

    ScriptedGateway();

    void SetScript(const Script& script);
    // "http://127.0.0.1:port/rootDesc.xml".
    std::string DescriptionUrl() const;
    std::vector<Action> Actions() const;
    // The names of the actions that change the mappings, in order: "AddPortMapping", "DeletePortMapping".
    std::vector<std::string> Changes() const;

private:
    HttpReply Answer(const HttpRequestRecord& request);
    HttpReply AnswerAction(const Action& action);

    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<Action> m_actions;
    // The arguments of the last accepted AddPortMapping.
    std::map<std::string, std::string> m_last;
    LoopbackHttpServer m_server;
};

// A device list as discovery would return it, one device per description URL; freed with freeUPNPDevlist.
UPNPDev* MakeDeviceList(const std::vector<std::string>& descriptionUrls);

}  // namespace test
