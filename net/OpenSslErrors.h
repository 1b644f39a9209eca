#pragma once

#include <string>

// The thread's OpenSSL error queue as one text, at most 15 errors, each "error code: N", then " in FILE ln LINE"
// when the file is known and "(errdata: 'TEXT')" when the error carries a text, then "#". Empties the queue.
std::string CollectOpenSslErrors();

// The OpenSSL name of a certificate verification result ("X509_V_OK", "X509_V_ERR_CERT_HAS_EXPIRED", ...) for 0,
// 2 to 32 and 50; empty for any other code.
const char* X509ErrorName(long code);
