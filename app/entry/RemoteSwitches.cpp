/*
 * Builds one JSON command from the switches, sends it to the instance that holds the mailslot and
 * turns the result into what the start does next. RunRemoteSwitches drives this: without a
 * command, or with one too large, it returns before the mailslot is opened. Otherwise delivery
 * tries the mailslot, has an instance started when none listens, and waits for it. Failed and
 * NoInstance are kept apart because only NoInstance leaves the command pending for this process.
 */
#include "app/entry/RemoteSwitches.h"

#include <charconv>

#include "app/entry/SwitchList.h"
#include "app/remote/CJsonCommandWriter.h"
#include "app/remote/SlotMachine.h"
#include "platform/ipc/Mailslot.h"
#include "platform/kernel/Sync.h"

namespace {

// With the pause below, 50 waits of 50 ms give a new instance about 2.5 seconds to begin
// listening.
constexpr int kOpenAttempts = 50;
constexpr unsigned kOpenPause = 50;

// Absent and empty look the same to callers; "channel" and "statustext" are read directly because
// for them the difference counts.
std::string SwitchValue(const SwitchList& switches, const char* key, bool asPath = false) {
    std::string value;
    switches.ReadSwitchValue(key, value, asPath);
    return value;
}

// The timeout as sent: "0" when its decimal value reads as 0 (absent, not a number, or zero), which the receiver
// takes as no overall limit.
std::string TimeoutText(const SwitchList& switches) {
    const std::string text = SwitchValue(switches, "timeout");
    unsigned long value = 0;
    // A leading sign or letter, or a number too large for unsigned long, leaves `value` at 0: "-5"
    // and "abc" go out as "0", "30" as given.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value == 0 ? "0" : text;
}

void AddIfNotEmpty(CJsonCommandWriter& writer, const char* key, const std::string& value) {
    if (!value.empty()) {
        writer.AddString(key, value);
    }
}

bool IsChannelTarget(const SwitchList& switches) {
    std::string value;
    // Without the switch the target is a channel; only the exact values "0" and "false" make it a
    // contact.
    return !switches.ReadSwitchValue("channel", value) || (value != "0" && value != "false");
}

void AddContent(CJsonCommandWriter& writer, const SwitchList& switches) {
    AddIfNotEmpty(writer, "message", SwitchValue(switches, "alert"));
    AddIfNotEmpty(writer, "text_message", SwitchValue(switches, "text"));
    AddIfNotEmpty(writer, "txtpath", SwitchValue(switches, "txtfile", true));
    AddIfNotEmpty(writer, "apath", SwitchValue(switches, "audio", true));
    AddIfNotEmpty(writer, "image", SwitchValue(switches, "image", true));
    AddIfNotEmpty(writer, "statistics_log", SwitchValue(switches, "report", true));
    writer.AddString("timeout", TimeoutText(switches));
}

void AddLocation(CJsonCommandWriter& writer, const SwitchList& switches) {
    for (const char* key : {"lon", "lat", "acc", "desc"}) {
        AddIfNotEmpty(writer, key, SwitchValue(switches, key));
    }
}

// The whole command in one message to the receiver that `mailslot` reaches, if any.
RemoteDelivery Write(const plat::UniqueFd& mailslot, const std::string& command) {
    if (!mailslot.IsValid()) {
        return RemoteDelivery::NoInstance;
    }
    return plat::WriteMailslot(mailslot.Get(), command) ? RemoteDelivery::Delivered : RemoteDelivery::Failed;
}

}  // namespace

std::optional<std::string> BuildRemoteCommand(const SwitchList& switches) {
    const std::string status = SwitchValue(switches, "status");
    std::string statusText;
    const bool hasStatusText = switches.ReadSwitchValue("statustext", statusText);
    const std::string contact = SwitchValue(switches, "contact");
    // Content alone addresses nobody: "text" without a contact, status or status text builds no
    // command.
    if (contact.empty() && status.empty() && statusText.empty()) {
        return std::nullopt;
    }
    CJsonCommandWriter writer;
    writer.Begin();
    writer.AddString("name", contact);
    if (!IsChannelTarget(switches)) {
        writer.AddBool("channel", false);
    }
    AddContent(writer, switches);
    AddIfNotEmpty(writer, "status_message", statusText);
    AddIfNotEmpty(writer, "status", status);
    // An empty "statustext" given beside a status sets this flag; leaving the switch out does not.
    if (!status.empty() && statusText.empty() && hasStatusText) {
        writer.AddBool("use_def_text", true);
    }
    AddLocation(writer, switches);
    writer.End();
    return writer.Text();
}

RemoteDelivery DeliverRemoteCommand(const std::string& command, const std::function<bool()>& startInstance) {
    const plat::UniqueFd mailslot = plat::OpenMailslot(SlotMachine::kMailslotName);
    // `startInstance` is called only when no mailslot opened; if it returns false, Write gets the
    // invalid handle and reports NoInstance.
    if (mailslot.IsValid() || !startInstance()) {
        return Write(mailslot, command);
    }
    int attempts = 0;
    return HandOverRemoteCommand(command, [&] { return attempts++ < kOpenAttempts; });
}

RemoteDelivery HandOverRemoteCommand(const std::string& command, const std::function<bool()>& waiting) {
    plat::UniqueFd mailslot = plat::OpenMailslot(SlotMachine::kMailslotName);
    // The order matters: once the mailslot is open `waiting` is not asked again, and asking can
    // have effects, as in CheckRunningInstance, where it may take over the event.
    while (!mailslot.IsValid() && waiting()) {
        plat::Sleep(kOpenPause);
        mailslot = plat::OpenMailslot(SlotMachine::kMailslotName);
    }
    return Write(mailslot, command);
}

RemoteSwitchOutcome RunRemoteSwitches(const SwitchList& switches, const std::function<bool()>& startInstance) {
    RemoteSwitchOutcome outcome;
    // Stands when there is nothing to send: an empty "status" ends the start with exit code 0.
    outcome.done = switches.FindSwitch("status") || switches.FindSwitch("statustext");
    const std::optional<std::string> command = BuildRemoteCommand(switches);
    if (!command) {
        return outcome;
    }
    if (command->size() > plat::kMailslotMessageLimit) {
        outcome.done = true;
        outcome.exitCode = 1;
        outcome.refusal = "The command is " + std::to_string(command->size()) + " bytes long, more than the " +
                          std::to_string(plat::kMailslotMessageLimit) + " bytes a running instance takes: not sent";
        return outcome;
    }
    switch (DeliverRemoteCommand(*command, startInstance)) {
        case RemoteDelivery::Delivered:
            outcome.done = true;
            break;
        case RemoteDelivery::Failed:
            outcome.done = true;
            outcome.exitCode = 1;
            break;
        case RemoteDelivery::NoInstance:
            // Must undo a `done` set above by a status switch, or the start would end with its
            // command unsent.
            outcome.done = false;
            outcome.pendingCommand = *command;
            break;
    }
    return outcome;
}
