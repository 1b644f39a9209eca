#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/entry/ConfigSwitch.h"
#include "app/entry/StartPlacement.h"

struct StartCredentials;

// What a normal start is asked for besides the sign-in.
struct StartRequest {
    // A remote-control command that no running instance received; this client runs it first.
    std::string pendingCommand;
    // When given, rewrites the polyphony setting.
    std::optional<int> mixer;
    // Where a start without a server configuration downloads one when there is no display for the wizard.
    ConfigSwitch configuration;
    // Where and whether the main window shows itself at the start; nothing without a display.
    StartPlacement placement;
};

// A normal start: the main window (`CMainFrame`) where a display shows it, else the client without windows
// (`CHeadlessFrame`), either driven by remote control and scripted commands as well, until it is asked to exit.
// Without a server configuration it runs the configuration wizard on a display, else the download `request`
// names. The start's failures are told on `output`, and on a display in message boxes too. The password digest of
// `credentials` is wiped once the automatic sign-in took it. Returns the exit code.
int RunApplication(StartCredentials& credentials, const StartRequest& request, std::ostream& output);
