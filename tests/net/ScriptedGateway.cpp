/*
 * Plays an Internet gateway for code that maps ports through UPnP. An HTTP server hands out a
 * device description and answers the SOAP actions posted to it, and an SSDP responder can be added
 * so that a search finds the gateway. Answer is the server's handler: it records each action under
 * m_mutex and builds the reply from m_script, so a test sets its script first and reads Actions or
 * Changes afterwards. MakeDeviceList stands apart and builds the kind of list that a miniupnpc
 * discovery returns.
 */
#include "tests/net/ScriptedGateway.h"

#include <miniupnpc/upnpdev.h>

#include <cstdlib>
#include <cstring>

namespace test {

namespace {

// Used in the description, in the action replies and in the SSDP answers, so that a client meets
// the same service type throughout.
constexpr const char* kServiceType = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr const char* kDeviceType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";

// The event and SCPD addresses are there to complete the element; Answer meets a GET for them with
// 404.
std::string Service(const std::string& type, const std::string& id, const std::string& control) {
    return "<service><serviceType>" + type + "</serviceType><serviceId>" + id + "</serviceId><controlURL>" + control +
           "</controlURL><eventSubURL>/evt</eventSubURL><SCPDURL>/scpd.xml</SCPDURL></service>";
}

// Nests the devices as UPnP lays down for a gateway: the gateway holds a WANDevice, which holds a
// WANConnectionDevice with the connection service. A client finds the control address "/ctl" by
// walking down this tree.
std::string Description() {
    return std::string("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">") +
           "<specVersion><major>1</major><minor>0</minor></specVersion><device><deviceType>" + kDeviceType +
           "</deviceType><deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
           "<serviceList>" +
           Service("urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1", "urn:upnp-org:serviceId:WANCommonIFC1",
                   "/cif") +
           "</serviceList><deviceList><device>"
           "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList>" +
           Service(kServiceType, "urn:upnp-org:serviceId:WANIPConn1", "/ctl") +
           "</serviceList></device></deviceList></device></deviceList></device></root>";
}

std::string Envelope(const std::string& body) {
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

// The values are inserted as they are, so they must not contain XML markup characters. Their
// elements come out in the order of the map's keys.
HttpReply ActionReply(const std::string& name, const std::map<std::string, std::string>& values) {
    std::string body = "<u:" + name + "Response xmlns:u=\"" + kServiceType + "\">";
    for (const auto& [key, value] : values) {
        body += "<" + key + ">" + value + "</" + key + ">";
    }
    HttpReply reply = TextReply(Envelope(body + "</u:" + name + "Response>"));
    reply.headers = {{"Content-Type", "text/xml; charset=\"utf-8\""}};
    return reply;
}

// SOAP sends a fault with HTTP status 500; the UPnP error code itself travels in the detail
// element.
HttpReply FaultReply(int code) {
    HttpReply reply =
        TextReply(Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                           "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                           std::to_string(code) +
                           "</errorCode><errorDescription>refused</errorDescription></UPnPError>"
                           "</detail></s:Fault>"),
                  500);
    reply.reason = "Internal Server Error";
    return reply;
}

// The action's name from the SOAPAction header ("type#Name", quoted).
std::string ActionName(const HttpRequestRecord& request) {
    // A header ending in #AddPortMapping" yields AddPortMapping. Without a '#' the name is empty,
    // which AnswerAction treats like any unknown action.
    std::string header = request.Header("SOAPAction");
    const auto hash = header.find('#');
    if (hash == std::string::npos) {
        return {};
    }
    header = header.substr(hash + 1);
    while (!header.empty() && header.back() == '"') {
        header.pop_back();
    }
    return header;
}

// The text of every element <NewX>value</NewX> in the request body.
std::map<std::string, std::string> Arguments(const std::string& body) {
    std::map<std::string, std::string> arguments;
    std::size_t at = 0;
    while ((at = body.find("<New", at)) != std::string::npos) {
        const auto nameEnd = body.find('>', at);
        // Starts one past the '<', so the name keeps its "New": <NewEnabled>1</NewEnabled> is
        // stored as NewEnabled with the value 1.
        const std::string name = body.substr(at + 1, nameEnd - at - 1);
        const auto valueEnd = body.find("</" + name + ">", nameEnd);
        // An element without an end stops the scan, and the arguments found before it are kept.
        if (nameEnd == std::string::npos || valueEnd == std::string::npos) {
            break;
        }
        arguments[name] = body.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        // The search goes on from the closing tag, which cannot match "<New" because of its slash.
        at = valueEnd;
    }
    return arguments;
}

}  // namespace

ScriptedGateway::ScriptedGateway() : m_server([this](const HttpRequestRecord& request) { return Answer(request); }) {}

void ScriptedGateway::SetScript(const Script& script) {
    const std::lock_guard lock(m_mutex);
    m_script = script;
}

std::string ScriptedGateway::DescriptionUrl() const {
    return m_server.Url("/rootDesc.xml");
}

std::vector<ScriptedGateway::Action> ScriptedGateway::Actions() const {
    const std::lock_guard lock(m_mutex);
    return m_actions;
}

std::vector<std::string> ScriptedGateway::Changes() const {
    std::vector<std::string> changes;
    // Actions() locks and returns a copy, so m_mutex must not be held here. Attempts that the
    // script refuses are listed too, since Answer records an action before replying to it.
    for (const Action& action : Actions()) {
        if (action.name == "AddPortMapping" || action.name == "DeletePortMapping") {
            changes.push_back(action.name);
        }
    }
    return changes;
}

bool ScriptedGateway::AnswerDiscovery() {
    // Made on request, so a gateway whose test never calls this stays invisible to searches, and
    // Searches() is then empty.
    m_discovery =
        std::make_unique<SsdpResponder>(DescriptionUrl(), std::vector<std::string>{kDeviceType, kServiceType});
    return m_discovery->IsListening();
}

std::vector<std::string> ScriptedGateway::Searches() const {
    return m_discovery ? m_discovery->Searches() : std::vector<std::string>{};
}

HttpReply ScriptedGateway::Answer(const HttpRequestRecord& request) {
    if (request.method == "GET") {
        return request.target == "/rootDesc.xml" ? TextReply(Description()) : TextReply("", 404);
    }
    const Action action{ActionName(request), Arguments(request.body)};
    // One lock covers both recording and answering, so the record follows the order of the answers
    // and the script cannot change in between. AnswerAction uses m_script and m_last and relies on
    // this lock being held. The target of a POST is not examined.
    const std::lock_guard lock(m_mutex);
    m_actions.push_back(action);
    return AnswerAction(action);
}

HttpReply ScriptedGateway::AnswerAction(const Action& action) {
    if (action.name == "GetStatusInfo") {
        return ActionReply(
            action.name,
            {{"NewConnectionStatus", "Connected"}, {"NewLastConnectionError", "ERROR_NONE"}, {"NewUptime", "100"}});
    }
    if (action.name == "GetExternalIPAddress") {
        return ActionReply(action.name, {{"NewExternalIPAddress", m_script.externalAddress}});
    }
    if (action.name == "AddPortMapping") {
        // A scripted refusal leaves m_last as it was, so a later query still reports the last
        // mapping that was accepted.
        if (m_script.addPortMappingError != 0) {
            return FaultReply(m_script.addPortMappingError);
        }
        m_last = action.arguments;
        return ActionReply(action.name, {});
    }
    if (action.name == "GetSpecificPortMappingEntry") {
        // Reports the last accepted mapping unless the script sets another value, which lets a
        // test pretend that the port belongs to a different client. The mapping named in the query
        // is not looked at, and DeletePortMapping does not clear m_last. Before any mapping the
        // value is empty.
        const auto value = [&](const std::string& scripted, const char* key) {
            return scripted.empty() ? m_last[key] : scripted;
        };
        return ActionReply(action.name, {{"NewInternalPort", value(m_script.reportedPort, "NewInternalPort")},
                                         {"NewInternalClient", value(m_script.reportedClient, "NewInternalClient")},
                                         {"NewEnabled", "1"},
                                         {"NewPortMappingDescription", ""},
                                         {"NewLeaseDuration", "0"}});
    }
    if (action.name == "DeletePortMapping") {
        return ActionReply(action.name, {});
    }
    // 401 is UPnP's code for an invalid action.
    return FaultReply(401);
}

UPNPDev* MakeDeviceList(const std::vector<std::string>& descriptionUrls) {
    UPNPDev* list = nullptr;
    // Each device is put in front of the list, so going through the addresses backwards leaves
    // them in the given order. No addresses give a null list.
    for (auto url = descriptionUrls.rbegin(); url != descriptionUrls.rend(); ++url) {
        // Room for the address and the device type, each with its ending zero, and one more byte
        // for an empty usn.
        const std::size_t size = url->size() + 1 + std::strlen(kDeviceType) + 1 + 1;
        // One block holds the structure and its strings, as in miniupnpc, whose freeUPNPDevlist
        // releases each device with a single free. Hence calloc rather than new.
        auto* device = static_cast<UPNPDev*>(std::calloc(1, sizeof(UPNPDev) + size));
        char* text = device->buffer;
        std::memcpy(text, url->c_str(), url->size() + 1);
        device->descURL = text;
        text += url->size() + 1;
        std::memcpy(text, kDeviceType, std::strlen(kDeviceType) + 1);
        device->st = text;
        // Points at the last reserved byte, still zero from calloc, and so reads as an empty
        // string.
        device->usn = text + std::strlen(kDeviceType) + 1;
        device->pNext = list;
        list = device;
    }
    return list;
}

}  // namespace test
