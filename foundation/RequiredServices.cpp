/*
 * Prints the part's name and aborts, so no destructors or exit handlers run.
 */
#include "foundation/RequiredServices.h"

#include <cstdio>
#include <cstdlib>

namespace foundation {

void RequireServices(bool complete, const char* part) {
    if (!complete) {
        std::fprintf(stderr, "%s was built without all of its services\n", part);
        std::abort();
    }
}

}  // namespace foundation
