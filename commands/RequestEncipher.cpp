/*
 * Sets the key that a request is enciphered for, chosen by its receiver. Over TLS both functions
 * leave the writer untouched and succeed; otherwise they need a key and must run before the
 * envelope is sent.
 */
#include "commands/RequestEncipher.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "net/CConnection.h"
#include "net/CPacketWriter.h"
#include "net/CRsa.h"
#include "session/SenderCheck.h"

namespace commands {

bool EncipherForDispatchAccount(CClient* client, CPacketWriter& writer, CConnection& connection, const wchar_t* name) {
    if (connection.IsTls()) {
        return true;
    }
    auto key = SenderCheck(client).PublicKeyOf(client->GetDispatchAccount());
    if (!key) {
        LogToClient(client, kLogError, L"%s: no key of the dispatch account to encipher the request", name);
        return false;
    }
    writer.SetEncryptionKey(std::move(key));
    return true;
}

bool EncipherForLoginServer(CClient* client, CPacketWriter& writer, CConnection& connection, const wchar_t* name) {
    if (connection.IsTls()) {
        return true;
    }
    int keyIndex = 0;
    auto key = client->GetLoginServerKey(keyIndex);
    // A key object can exist without holding a key, so both are tested.
    if (!key || !key->HasKey()) {
        LogToClient(client, kLogError, L"%s: no login server key to encipher the request", name);
        return false;
    }
    writer.SetEncryptionKey(std::move(key));
    // The index belongs to the key just set; GetLoginServerKey filled it in the same call.
    writer.SetKi(keyIndex);
    return true;
}

}  // namespace commands
