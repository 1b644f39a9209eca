#pragma once

namespace foundation {

// Stops the program when a part is built without every service its `Services` record names: a wiring fault of
// whoever built it, found at construction rather than where the missing call falls due.
void RequireServices(bool complete, const char* part);

}  // namespace foundation
