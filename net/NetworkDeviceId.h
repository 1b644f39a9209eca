#pragma once

#include <string>

class CNetworkList;

// The device identifier of this computer (foundation/DeviceId.h) from its adapter list.
std::string GetDeviceId(const CNetworkList& adapters);
