#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/net/SsdpResponder.h"
#include "tests/support/LoopbackHttpServer.h"

struct UPNPDev;

namespace test {

// An internet gateway device on a loopback HTTP server: its description and the SOAP actions of its IP
// connection service, answered from a script. Every action is recorded with its arguments. In a private network
// namespace it also answers discovery.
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

    // From now on the gateway also answers the SSDP searches for its device type or its IP connection service with
    // its description address, on the loopback of the calling thread's network namespace (see SsdpResponder);
    // false when it cannot listen there.
    bool AnswerDiscovery();
    // The search target of every SSDP search that reached the gateway, in order.
    std::vector<std::string> Searches() const;

private:
    HttpReply Answer(const HttpRequestRecord& request);
    HttpReply AnswerAction(const Action& action);

    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<Action> m_actions;
    // The arguments of the last accepted AddPortMapping.
    std::map<std::string, std::string> m_last;
    LoopbackHttpServer m_server;
    std::unique_ptr<SsdpResponder> m_discovery;
};

// A device list as discovery would return it, one device per description URL; freed with freeUPNPDevlist.
UPNPDev* MakeDeviceList(const std::vector<std::string>& descriptionUrls);

}  // namespace test
