#pragma once

// Loads the library's error strings, ciphers and digests; called once at process start, before any thread uses
// TLS or RSA. False when the library cannot be initialised.
bool InitOpenSsl();
