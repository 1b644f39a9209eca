#pragma once

class CNetworkLocation;

// How connections compare the locations they address.
class CConnectionSettings {
public:
    // The same location: equal IPv4 address, port and TCP flag; the host text and the rank do not count.
    static bool Equals(const CNetworkLocation& first, const CNetworkLocation& second);
};
