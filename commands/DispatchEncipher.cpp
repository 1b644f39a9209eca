/*
 * Makes sure a request to the dispatch account is enciphered when the connection itself is not
 * TLS; over TLS the writer is left untouched.
 */
#include "commands/DispatchEncipher.h"

#include "app/CClient.h"
#include "foundation/ClientLog.h"
#include "net/CConnection.h"
#include "net/CPacketWriter.h"
#include "session/SenderCheck.h"

namespace commands {

bool EncipherForDispatchAccount(CClient* client, CPacketWriter& writer, CConnection& connection, const wchar_t* name) {
    if (connection.IsTls()) {
        return true;
    }
    auto key = SenderCheck(client).PublicKeyOf(client->GetDispatchAccount());
    // On false the writer has not been given the key, so the caller must not send.
    if (!key) {
        LogToClient(client, kLogError, L"%s: no key of the dispatch account to encipher the request", name);
        return false;
    }
    writer.SetEncryptionKey(std::move(key));
    return true;
}

}  // namespace commands
