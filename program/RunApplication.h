#pragma once

#include <optional>
#include <ostream>
#include <string>

struct StartCredentials;

// A normal start: the main window (`CMainFrame`) where a display shows it, else the client without windows
// (`CHeadlessFrame`), either driven by remote control and scripted commands as well, until it is asked to exit.
// `pendingCommand` is a remote-control command that no running instance received; this client runs it first.
// `mixer`, when given, rewrites the polyphony setting. The start's failures are told on `output`, and on a display
// in message boxes too. The password digest of `credentials` is wiped once the automatic sign-in took it. Returns
// the exit code.
int RunApplication(StartCredentials& credentials, const std::string& pendingCommand, std::optional<int> mixer,
                   std::ostream& output);
