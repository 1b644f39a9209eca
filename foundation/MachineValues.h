#pragma once

// Machine-wide values that an installer writes under HKEY_LOCAL_MACHINE "SOFTWARE\Orvan Inc\OrvanTeam".

// The key path below HKEY_LOCAL_MACHINE.
constexpr const char* kMachineKeyPath = "SOFTWARE\\Orvan Inc\\OrvanTeam";

namespace foundation {

// Automatic updates are off for this installation: "DisableAU" is a non-zero number and the running program lies
// where "InstallDir" (at most 259 characters) says. Both paths are compared folded to one case with
// MatchFilterNoCase: an empty folder matches every path, a text with "*" or "?" is a pattern for the whole path,
// any other text must occur within it. False in every other case.
bool IsAutoUpdateDisabledByMachine();

}  // namespace foundation
