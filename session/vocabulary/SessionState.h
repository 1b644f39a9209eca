#pragma once

// The client's session with the service, as the controller keeps it and every layer reads it. The values are the
// ones the controller's callers have always compared with.
enum class SessionState : int { Initial = 0, SignedOut = 1, SignedIn = 2, SigningIn = 3, SigningOut = 4 };
