/*
 * Picks gateway cables out of the FTDI devices the platform lists, by manufacturer, description
 * and a serial port that is present. FindGatewayDevices does the search and logs what it sees;
 * ReadFtdiEepromStrings reduces its result to a single port.
 */
#include "audio/GatewayCable.h"

#include <algorithm>
#include <vector>

#include "audio/CEnumerateSerial.h"
#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/FtdiDevices.h"

namespace {

bool IsGatewayDescription(const std::wstring& description) {
    return IsEqualNoCase(description, L"Orvan Gateway") || IsEqualNoCase(description, L"Marbleton Gateway");
}

bool IsAccepted(const std::set<std::wstring>& manufacturers, const std::wstring& manufacturer) {
    return std::any_of(manufacturers.begin(), manufacturers.end(),
                       [&](const std::wstring& name) { return IsEqualNoCase(name, manufacturer); });
}

}  // namespace

std::wstring ReadFtdiEepromStrings(CLogger* log, const std::set<std::wstring>& manufacturers) {
    std::wstring description;
    std::wstring serial;
    std::wstring port;
    // Two or more matches are ambiguous and give an empty port, just as none does.
    return FindGatewayDevices(log, manufacturers, description, serial, port) == 1 ? port : std::wstring();
}

int FindGatewayDevices(CLogger* log, const std::set<std::wstring>& manufacturers, std::wstring& description,
                       std::wstring& serial, std::wstring& port) {
    std::vector<plat::FtdiDevice> devices;
    const int result = plat::ListFtdiDevices(devices);
    // Only a negative result is logged as it is; a positive one shows as 0, with the count beside
    // it.
    Log(log, kLogInfo, L"FT_ListDevices called, result = %d, DevCount %d", std::min(result, 0),
        static_cast<int>(devices.size()));
    if (devices.empty()) {
        Log(log, kLogInfo, L"No FTDI devices available");
        return 0;
    }
    const DEVICES::CEnumerateSerial ports;
    int found = 0;
    // Walks the list backwards while later matches overwrite the outputs, so they end up
    // describing the matching device nearest the front of the list. With no match they keep the
    // caller's values.
    for (auto device = devices.rbegin(); device != devices.rend(); ++device) {
        const std::wstring manufacturer = Utf8ToWide(device->manufacturer);
        const std::wstring deviceDescription = Utf8ToWide(device->description);
        Log(log, kLogInfo, L"FT_EE_Read: Vendor=%s, Description=%s", manufacturer, deviceDescription);
        const std::wstring devicePort = Utf8ToWide(device->port);
        // The port named by the device must also be among the enumerated serial ports, so a cable
        // without a usable port does not count.
        if (IsAccepted(manufacturers, manufacturer) && IsGatewayDescription(deviceDescription) && !devicePort.empty() &&
            ports.FindIndex(devicePort) >= 0) {
            description = deviceDescription;
            serial = Utf8ToWide(device->serial);
            port = devicePort;
            Log(log, kLogInfo, L"Found OG device %s", serial);
            ++found;
        }
    }
    return found;
}
