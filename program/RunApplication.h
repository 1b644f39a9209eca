#pragma once

#include <optional>
#include <ostream>
#include <string>

struct StartCredentials;

// A normal start: the client without windows (`CHeadlessFrame`), driven by remote control and scripted commands,
// until it is asked to exit. `pendingCommand` is a remote-control command that no running instance received; this
// client runs it first. `mixer`, when given, rewrites the polyphony setting. The start's failures, which the main
// window would show in message boxes, are told on `output`. Returns the exit code.
int RunApplication(const StartCredentials& credentials, const std::string& pendingCommand, std::optional<int> mixer,
                   std::ostream& output);
