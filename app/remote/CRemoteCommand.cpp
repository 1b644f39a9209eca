/*
 * Turns the bytes of a received message into a command. Parse first makes sure that they hold a
 * JSON object, then ReadContent fills in the fields, reading a named text file on the way. What
 * the command is follows from the result: with a name and something to send it is a message,
 * otherwise ReadStatus looks for a status to set. The outcome is reported in `valid`, so callers
 * check that flag and not the pointer, which is never null.
 */
#include "app/remote/CRemoteCommand.h"

#include <json/value.h>

#include <charconv>
#include <string_view>

#include "foundation/CLogger.h"
#include "foundation/JsonRead.h"
#include "foundation/LogLevels.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Files.h"
#include "platform/system/Json.h"

namespace {

// A text file's content is a text message; this keeps a mistaken path to a huge file from filling the memory.
constexpr std::size_t kTextFileLimit = 16 * 1024 * 1024;

// The member `key` when it is a non-empty string, as UTF-16; empty otherwise.
std::wstring NonEmptyText(const Json::Value& root, const char* key) {
    // A missing member reads as JSON null, so it needs no check of its own before the text test.
    const Json::Value& value = root[key];
    return foundation::IsNonEmptyJsonText(value) ? Utf8ToWide(value.asString()) : std::wstring();
}

// The decimal number at the start of `text`; 0 when there is none.
double DecimalValue(const Json::Value& value) {
    const std::string text = value.asString();
    double result = 0;
    // The decimal sign is a point whatever the locale: "52.5" gives 52.5, while "52,5" stops at
    // the comma and gives 52.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// The whole UTF-8 content of a text file of this user; a path that is not absolute lies beside the program.
std::wstring ReadTextFile(const std::wstring& path, CLogger* log) {
    const plat::UniqueFd file = plat::OpenUsersFile(WideToUtf8(MakeAbsolutePath(path)), false);
    if (!file.IsValid()) {
        Log(log, kLogError, L"Can't open text file <%s>", path);
        return std::wstring();
    }
    std::string bytes;
    std::wstring text;
    // A failed read leaves `text` empty, so the check below reports it the same way as an empty
    // file.
    if (plat::ReadWholeFile(file.Get(), bytes, kTextFileLimit)) {
        text = Utf8ToWide(bytes);
    }
    if (text.empty()) {
        Log(log, kLogError, L"Can't read any text from <%s>", path);
    }
    return text;
}

void ReadContent(const Json::Value& root, CRemoteCommand& command, CLogger* log) {
    command.isChannel = JsonReadBool(root["channel"], true);
    command.timeout = JsonReadUInt(root["timeout"], CRemoteCommand::kDefaultTimeout);
    if (root["name"].isString()) {
        command.name = Utf8ToWide(root["name"].asString());
    }
    command.alertText = NonEmptyText(root, "message");
    command.text = NonEmptyText(root, "text_message");
    command.textFilePath = NonEmptyText(root, "txtpath");
    command.imagePath = NonEmptyText(root, "image");
    command.audioPath = NonEmptyText(root, "apath");
    command.statisticsLogPath = NonEmptyText(root, "statistics_log");
    command.statusMessage = NonEmptyText(root, "status_message");
    // The file takes precedence over "text_message" even when it can't be read: the text is then
    // empty and no longer counts as content.
    if (!command.textFilePath.empty()) {
        command.text = ReadTextFile(command.textFilePath, log);
    }
    // Half a position is no location, and "acc" and "desc" are looked at only when both
    // coordinates are there.
    if (foundation::IsNonEmptyJsonText(root["lat"]) && foundation::IsNonEmptyJsonText(root["lon"])) {
        command.hasLocation = true;
        command.latitude = DecimalValue(root["lat"]);
        command.longitude = DecimalValue(root["lon"]);
        if (foundation::IsNonEmptyJsonText(root["acc"])) {
            command.accuracy = DecimalValue(root["acc"]);
        }
        command.locationDescription = NonEmptyText(root, "desc");
    }
}

bool HasContent(const CRemoteCommand& command) {
    // The text file's path does not count, only the text that came out of it.
    return !command.audioPath.empty() || !command.alertText.empty() || !command.imagePath.empty() ||
           !command.text.empty() || command.hasLocation;
}

// A command that sends nothing may still set the status.
void ReadStatus(const Json::Value& root, CRemoteCommand& command) {
    if (foundation::IsNonEmptyJsonText(root["status"])) {
        command.statusName = root["status"].asString();
    }
    // The default text matters only when the command brings no message of its own, since a given
    // message goes first when the status is set.
    if (command.statusMessage.empty()) {
        command.useDefaultText = root["use_def_text"].isBool() && root["use_def_text"].asBool();
    }
    // "use_def_text" alone is not enough to make a command valid.
    command.valid = !command.statusName.empty() || !command.statusMessage.empty();
}

}  // namespace

std::shared_ptr<CRemoteCommand> CRemoteCommand::Parse(std::span<const std::uint8_t> bytes, CLogger* log) {
    auto command = std::make_shared<CRemoteCommand>();
    Json::Value root;
    std::string errors;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!plat::ParseJson(text, root, &errors)) {
        Log(log, kLogError, L"Failed to parse received command, json parser has failed (%s)", Utf8ToWide(errors));
        return command;
    }
    // Members can be looked up by name only in an object, so an array or a bare number has to end
    // here, before ReadContent.
    if (!root.isObject()) {
        Log(log, kLogError, L"Received command is not an object <%d>", static_cast<int>(root.type()));
        return command;
    }
    ReadContent(root, *command, log);
    // Content without a name has no target and is not valid as a message, but the same object may
    // still pass as a status command.
    command->valid = !command->name.empty() && HasContent(*command);
    if (!command->valid) {
        ReadStatus(root, *command);
    }
    return command;
}
