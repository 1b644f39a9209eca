#pragma once

#include <cstddef>
#include <string>

#include "platform/system/Guid.h"

// Writes `guid`, or a new one when it is null, into `buffer` as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" with
// `upper` (36 characters) or as 32 lower-case digits without dashes, truncated to `length` - 1 characters and
// null-terminated. False, with nothing written, for a null buffer or length 0; false with an empty text when no
// new GUID can be made.
bool FormatGuid(const plat::GUID* guid, char* buffer, std::size_t length, bool upper);
// The same as a narrow text; empty when no new GUID can be made.
std::string GuidToStringA(const plat::GUID* guid, bool upper);

// 32 lower-case hexadecimal digits, unique within the process and most unlikely to repeat across processes: a
// counter that starts from a random value, then the current UTC FILETIME (high and low part) and the tick count.
// The history keys its items with it. Callable from any thread.
std::string GenerateUniqueId();
