#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CLogger;

// One remote-control command as another process sent it: what to send to which contact or channel, or which
// status to set. Parse never fails: a message that says nothing usable gives a command that is not valid.
class CRemoteCommand {
public:
    static constexpr unsigned kDefaultTimeout = 30;

    // Reads the JSON object in `bytes`; parse failures and unreadable text files are logged through `log`.
    static std::shared_ptr<CRemoteCommand> Parse(std::span<const std::uint8_t> bytes, CLogger* log);

    // Seconds the command may take.
    unsigned timeout = kDefaultTimeout;
    std::wstring name;
    // The text message, or the content of the text file when one was named.
    std::wstring text;
    std::wstring textFilePath;
    std::wstring alertText;
    std::wstring audioPath;
    std::wstring imagePath;
    std::wstring statisticsLogPath;
    std::wstring statusMessage;
    std::string statusName;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    std::wstring locationDescription;
    bool valid = false;
    bool hasLocation = false;
    bool isChannel = false;
    bool useDefaultText = false;
};
