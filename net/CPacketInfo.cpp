/*
 * Returns false for a missing key or signature without calling Verify.
 */
#include "net/CPacketInfo.h"

#include "net/CRsa.h"

bool CPacketInfo::VerifySignature(Crypt::CRsa* key) const {
    return key != nullptr && !signature.empty() && key->Verify(bodyDigest.data(), signature.data(), signature.size());
}
