#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reading what a router's UPnP device reports; every text comes from the network.
namespace net {

// The host of a URL such as "http://host:port/path"; empty when the text has no "scheme://" or no host.
std::string DescriptionHost(std::string_view url);

// True for a dotted IPv4 address and nothing else.
bool IsDottedIPv4(const std::string& text);

// A port from 1 to 65535 written in decimal digits only; 0 for anything else.
std::uint16_t ParsePortText(std::string_view text);

}  // namespace net
