#pragma once

#include <netinet/in.h>

#include <string>

// The text of an IPv4 socket address: "a.b.c.d:port" when `plain`, else the location text that the location
// parser reads back, "TCP a.b.c.d:port rank" or "UDP a.b.c.d:port rank".
std::string FormatAddress(const sockaddr_in& address, int rank, bool tcp, bool plain);
