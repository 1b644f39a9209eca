#pragma once

#include "foundation/Clocks.h"
#include "foundation/ProcessWide.h"
#include "foundation/ProgramPaths.h"
#include "foundation/StartOptions.h"
#include "net/CTlsContext.h"

// The objects the whole process shares, made in this order before the program's work begins and destroyed in the
// reverse order after it ends: the high-resolution counter record, whose usable flag the program entry checks; the
// program folder's cache; the start options, which the entry sets; the TLS context holder, which frees the context
// at the end. The program entry holds the one instance for its whole run, made before any other thread starts. The
// message loop host is the window system's own.
using ProcessObjects =
    foundation::ProcessWideObjects<PerfCounter, ProgramFolder, foundation::StartOptions, TlsContextHolder>;
