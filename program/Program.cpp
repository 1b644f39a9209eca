/*
 * Decides what one start does, taking the first case that applies: help, an installer action, a
 * refused sign-in, a remote command or the client itself. The order matters: one-shot switches
 * return before a password is read, and the settings reset and start options are applied before a
 * remote command or the client runs. The sign-in is read once and shared by the callback that may
 * start another instance and by the client.
 */
#include "program/Program.h"

#include <algorithm>

#include "app/ProcessObjects.h"
#include "app/entry/KnownSwitches.h"
#include "app/entry/PasswordSource.h"
#include "app/entry/RemoteSwitches.h"
#include "app/entry/StartOptionValues.h"
#include "app/entry/StartPlacement.h"
#include "app/entry/SwitchList.h"
#include "foundation/ProcessFlags.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/ExitSignals.h"
#include "platform/system/Process.h"
#include "program/InstallSwitches.h"
#include "program/RunApplication.h"

namespace {

constexpr int kRefusedExit = 2;

// Starts the program itself for a command no instance received, with this start's sign-in: the password goes on
// the new instance's standard input, never into its argument vector.
bool StartInstance(const StartCredentials& credentials) {
    std::vector<std::string> argv{plat::GetProgramFileName()};
    // Without a sign-in that was read, the new instance gets neither switches for one nor any
    // input.
    if (credentials.result != StartCredentials::Result::Read) {
        return plat::StartProcessWithInput(argv, {}, WideToUtf8(GetProgramPath()));
    }
    argv.push_back("--username=" + WideToUtf8(credentials.userName));
    argv.push_back("--password=-");
    return plat::StartProcessWithInput(argv, credentials.password + "\n", WideToUtf8(GetProgramPath()));
}

void Wipe(std::string& secret) {
    // Overwritten first, because clear() by itself only sets the length to zero.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, std::istream& input, std::ostream& output,
               std::ostream& errors) {
    const ProcessObjects objects;
    SetBusinessEdition(true);
    const SwitchList switches(arguments, WideToUtf8(GetProgramPath()));
    if (switches.FindSwitch("help")) {
        PrintSwitchHelp(output);
        return 0;
    }
    for (const std::string& name : UnknownSwitches(switches)) {
        errors << "Unknown switch ignored: " << name << '\n';
    }
    // Tests whether there is a result, not its value: an action that returns 0 ends the start too.
    if (const std::optional<int> done = RunOneShotSwitches(switches, output)) {
        return *done;
    }
    StartCredentials credentials = ReadStartCredentials(switches, input);
    if (credentials.result == StartCredentials::Result::Refused) {
        errors << credentials.message << '\n';
        return kRefusedExit;
    }
    if (switches.FindSwitch("reset_all")) {
        foundation::RequestSettingsReset();
    }
    const StartOptionValues options = ParseStartOptions(arguments, WideToUtf8(GetProgramPath()), output);
    ApplyStartOptions(options);
    const RemoteSwitchOutcome remote = RunRemoteSwitches(switches, [&] { return StartInstance(credentials); });
    // Must follow RunRemoteSwitches, whose callback reads the password for a new instance; the
    // client signs in with the digest instead.
    Wipe(credentials.password);
    // A refusal is reported but does not end the start by itself; only `done` does.
    if (!remote.refusal.empty()) {
        errors << remote.refusal << '\n';
    }
    if (remote.done) {
        return remote.exitCode;
    }
    plat::InstallExitSignalHandlers();
    return RunApplication(
        credentials, {remote.pendingCommand, options.mixer, ReadConfigSwitch(switches), ReadStartPlacement(switches)},
        errors);
}
