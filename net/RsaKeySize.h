#pragma once

namespace Crypt {

// The size in bits of the RSA keys the client generates, process-wide: 512 until the logon exchange sets it.
// Callable from any thread.

// 512, 1024, 2048 and 4096 bits.
bool IsSupportedRsaKeySize(int bits);
// Stores a supported size, and 4096 for any size above it. Any other size is refused (false) and the setting
// keeps its value: a size the server asks for is never silently weakened to 512 bits.
bool SetRsaKeySize(int bits);
int GetRsaKeySize();

}  // namespace Crypt
