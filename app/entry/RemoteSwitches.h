#pragma once

#include <functional>
#include <optional>
#include <string>

class SwitchList;

// The remote-control switches of a start ("contact", "status", "statustext" and the content switches): they turn
// the start into a command for the running instance, written to its mailslot.

// The command's JSON text; none when the switches name no contact, status or status text.
std::optional<std::string> BuildRemoteCommand(const SwitchList& switches);

enum class RemoteDelivery {
    // The running instance has the command.
    Delivered,
    // A receiver was there but the command did not reach it whole.
    Failed,
    // No instance received, even after one was started.
    NoInstance,
};

// Writes `command` to the mailslot. When nobody receives, `startInstance` (which starts the program itself, with
// the sign-in of this start) is called, and the mailslot is tried again up to 50 times, 50 ms apart, while the new
// instance comes up. `startInstance` tells whether a program was started.
RemoteDelivery DeliverRemoteCommand(const std::string& command, const std::function<bool()>& startInstance);

// Writes `command` to the mailslot as soon as a receiver holds it: tried at once, then again every 50 ms for as
// long as `waiting`, asked before each pause, holds. NoInstance when `waiting` ended the tries first.
RemoteDelivery HandOverRemoteCommand(const std::string& command, const std::function<bool()>& waiting);

// What the remote-control switches make of a start.
struct RemoteSwitchOutcome {
    // The start ends with `exitCode`: a command was delivered, or a status switch was given without anything to
    // send.
    bool done = false;
    int exitCode = 0;
    // Why the start ends without sending, for standard error; empty otherwise.
    std::string refusal;
    // A command no instance received: this process starts as the client and runs it first.
    std::string pendingCommand;
};

// A command larger than a mailslot message is refused before anything is sent or started: the receiver would drop
// it whole.
RemoteSwitchOutcome RunRemoteSwitches(const SwitchList& switches, const std::function<bool()>& startInstance);
