#pragma once

#include <set>
#include <string>

class CLogger;

// The maker's gateway cable among the FTDI USB-serial devices: a device counts when its manufacturer string is one of
// `manufacturers` (ignoring case), its description names a gateway and its serial port is present.

// The serial port of the cable when exactly one is found, else empty.
std::wstring ReadFtdiEepromStrings(CLogger* log, const std::set<std::wstring>& manufacturers);
// How many cables were found; the outputs describe the last one.
int FindGatewayDevices(CLogger* log, const std::set<std::wstring>& manufacturers, std::wstring& description,
                       std::wstring& serial, std::wstring& port);
