/*
 * Builds the one-line record of a remote command and appends it to the log file the command names,
 * if it names one. WriteStatisticsLog checks the path and writes; StatisticsLine gathers the
 * columns from the command, from its message's history item and from the client's own buddy entry.
 * The result columns read m_success and m_error, so the line tells the outcome only once the
 * command has set them.
 */
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <array>

#include "app/remote/CRemoteCommand.h"
#include "app/robo/CRoboCommand.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLogger.h"
#include "foundation/Clocks.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioHistoryItem.h"
#include "messaging/CMessageOut.h"
#include "platform/system/DateTimeFormat.h"
#include "platform/system/Files.h"

namespace {

constexpr std::size_t kWhatLength = 50;
constexpr double kMsPerSecond = 1000.0;

}  // namespace

std::wstring FormatLocalDateTime(const plat::FILETIME& fileTime) {
    return plat::FormatLocalDateTime(fileTime, L"  ", true);
}

void CRoboCommand::WriteStatisticsLog() {
    if (m_command->statisticsLogPath.empty()) {
        return;
    }
    const std::wstring path = MakeAbsolutePath(m_command->statisticsLogPath);
    // The text is appended as UTF-16LE, while the path goes to the file call as UTF-8. A failed
    // write is only logged and leaves the command's own result unchanged.
    if (!plat::AppendToUsersFile(WideToUtf8(path), foundation::WideToUtf16LeBytes(StatisticsLine()))) {
        Log(m_client->GetLog(), 2, L"Failed to write command log into file %s", path);
    }
}

// Seven columns, each ended by a tab, and CR LF: when, what, which kind, who sent, to whom, the result and its text.
std::wstring CRoboCommand::StatisticsLine() const {
    const CRemoteCommand& command = *m_command;
    const auto history = m_message ? m_message->GetHistoryItem() : nullptr;
    plat::FILETIME when{};
    if (history) {
        when = history->GetTime();
    } else {
        // Without a message or its history item the line carries the current system time instead.
        GetSystemFileTime(&when);
    }
    std::wstring what;
    std::wstring kind;
    // The first kind that matches wins, so a command with both an audio path and a text is
    // recorded as audio; one that matches none leaves both columns empty.
    if (IsStatusCommand()) {
        what = command.statusMessage.empty() && command.useDefaultText ? L"<use default>" : command.statusMessage;
        kind = L"status:" + Utf8ToWide(command.statusName);
    } else if (!command.audioPath.empty()) {
        what = command.audioPath;
        const auto audio = std::dynamic_pointer_cast<CAudioHistoryItem>(history);
        // The history duration is divided down from milliseconds, so 2540 gives "2.5". Without an
        // audio history item the column reads 0.0.
        kind = fmt::sprintf(L"%.1f", audio ? audio->GetDuration() / kMsPerSecond : 0.0);
    } else if (!command.imagePath.empty()) {
        what = command.imagePath;
        kind = L"image";
    } else if (!command.alertText.empty()) {
        what = command.alertText;
        kind = L"alert";
    } else if (!command.textFilePath.empty() || !command.text.empty()) {
        what = command.textFilePath.empty() ? command.text : command.textFilePath;
        kind = command.textFilePath.empty() ? L"text" : L"textfile";
    } else if (command.hasLocation) {
        // %g keeps six significant digits, so 52.520008 is written as 52.52.
        what = command.locationDescription.empty() ? fmt::sprintf(L"[%g,%g]", command.latitude, command.longitude)
                                                   : command.locationDescription;
        kind = L"location";
    }
    std::wstring user = Utf8ToWide(m_client->GetUsername());
    if (const auto list = m_client->GetBuddyList()) {
        if (const auto own = list->GetOwnItem(); own && !own->GetDisplayName().empty()) {
            user = own->GetDisplayName();
        }
    }
    const std::wstring target = IsStatusCommand() ? L"n/a" : command.name;
    const std::array<std::wstring, 7> columns = {
        FormatLocalDateTime(when),   what.substr(0, kWhatLength),           kind, user, target,
        m_success ? L"OK" : L"Fail", m_error.empty() ? L"Success" : m_error};
    std::wstring line;
    for (const std::wstring& column : columns) {
        line.append(column).append(L"\t");
    }
    return line + L"\r\n";
}
