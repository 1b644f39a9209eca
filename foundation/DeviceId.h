#pragma once

#include <cstdint>
#include <span>
#include <string>

// What the device identifier is derived from: one IPv4 address of a network adapter and the adapter's hardware
// address read as one little-endian 64-bit number (its 8 address bytes, unused ones zero).
struct AdapterIdentity {
    std::string addressText;
    std::uint64_t hardwareAddress = 0;
};

// The device identifier sent to the service: of the first adapter whose address text is neither empty nor
// "0.0.0.0" and whose hardware address is not 0, the MD5 (lower-case hexadecimal) of that hardware address
// written in octal digits. Empty when no adapter qualifies.
std::string GetDeviceId(std::span<const AdapterIdentity> adapters);
