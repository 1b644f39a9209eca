#pragma once

#include <string>

// The address below which a network's configuration files are downloaded ("https://<host>/download/"), built from
// what a user or an installer named. Every bare name is given https; only an address typed with its own scheme
// keeps it.

// As the configuration wizard builds it from the text typed: the name of a business network (`isNetwork`), which
// gets `domainSuffix` unless it holds it already (in any letter case), or an on-premise server's address.
std::string WizardBaseAddress(const std::string& typed, bool isNetwork, const std::string& domainSuffix);

// As the installer's switches build it from their value: a network name (gets the suffix unless it holds it) or,
// with `isServer`, a server whose bare name (no "." or ":" after its scheme) gets the suffix.
std::string InstallerBaseAddress(const std::string& value, bool isServer, const std::string& domainSuffix);
