#pragma once

#include <optional>
#include <ostream>

class SwitchList;

// The one-shot switches of an installer ("preinstall", "msiinstall", "save_config_file_text", "install",
// "uninstall"): each ends the start without a client. The exit code of the action that ran; none when no such
// switch was given. What cannot be done here (firewall exceptions, the elevated save) and a failed configuration
// download are told on `output`.
std::optional<int> RunOneShotSwitches(const SwitchList& switches, std::ostream& output);
