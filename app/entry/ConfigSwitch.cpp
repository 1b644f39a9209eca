/*
 * Picks what the configuration download is asked for, a network or a server; the server switch is
 * read only when the network switch gives no value.
 */
#include "app/entry/ConfigSwitch.h"

#include "app/entry/ConfigBaseAddress.h"
#include "app/entry/SwitchList.h"
#include "net/ServiceHostSettings.h"

std::string ConfigSwitch::BaseAddress() const {
    return InstallerBaseAddress(value, isServer, net::DefaultServiceHostSettings().networkDomainSuffix);
}

ConfigSwitch ReadConfigSwitch(const SwitchList& switches) {
    ConfigSwitch request;
    switches.ReadSwitchValue("orvannetwork", request.value);
    if (request.value.empty()) {
        // A server switch with an empty value leaves `isServer` false.
        request.isServer = switches.ReadSwitchValue("orvanserver", request.value) && !request.value.empty();
    }
    return request;
}
