#pragma once

class CClient;
class CConnection;
class CPacketWriter;

namespace commands {

// Enciphers the envelope of a request that names the user's contacts or pictures for the network's dispatch
// account whenever `connection` is not TLS (a request over the supernode link never is). False (logged under
// `name`) when that is needed and the account or a key for it is missing: the request must then not go out.
bool EncipherForDispatchAccount(CClient* client, CPacketWriter& writer, CConnection& connection, const wchar_t* name);

// Enciphers the envelope of a request to a service host for the login server's key whenever `connection` is not
// TLS, the key's index travelling as "ki" unless it is 0. False (logged under `name`) when that is needed and there is
// no key: the request must then not go out.
bool EncipherForLoginServer(CClient* client, CPacketWriter& writer, CConnection& connection, const wchar_t* name);

}  // namespace commands
