#pragma once

namespace Crypt {

// The service's two public keys built into the program, each the bare base64 text of a PKCS#1 RSAPublicKey.
// Content keys for the service are wrapped with one of them (`CRsa::LoadServerKey`).
extern const char kServerKey1024[];
extern const char kServerKey512[];

}  // namespace Crypt
