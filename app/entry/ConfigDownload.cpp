/*
 * Downloads a server configuration, checks it and saves it. FetchConfig tries two file names
 * through AcquireConfig, which polls one transfer to its end on the calling thread and hands the
 * body to CheckAndSave, and SaveConfig then picks the folder. One `text` string carries either the
 * configuration or the failure's words back up. The save functions report their cause through the
 * thread's last error, so it is cleared before each try and read right after.
 */
#include "app/entry/ConfigDownload.h"

#include <fmt/printf.h>

#include <cerrno>

#include "foundation/CLogger.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "net/CSyncDataDownloader.h"
#include "net/UserServerConfig.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Files.h"
#include "platform/system/Json.h"

namespace {

constexpr plat::DWORD kStartPauseMs = 50;
constexpr plat::DWORD kStepPauseMs = 100;
constexpr std::size_t kShownBodyBytes = 128;
// Readable by every user of the installation: a configuration holds no secret (its login key is a public one).
constexpr mode_t kProgramFolderFileMode = 0644;
constexpr const char* kUnknownError = "<Unknown error>";

bool IsHttps(const std::string& base) {
    return base.size() >= 8 && IsEqualNoCaseA(std::string_view(base).substr(0, 6), "https:");
}

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence.
std::string Utf8Prefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // text[end] is the first byte left out. While it is a continuation byte the cut moves back, so
    // a three-byte character at 127 to 129 with limit 128 is dropped whole and 127 bytes remain.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// These codes mean that the folder may not be written to, which another folder can cure. Other
// failures, such as a full disk, do not lead to the user's folder.
bool IsRefusal(plat::DWORD error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool FileHoldsExactly(const std::wstring& path, const std::string& text) {
    std::string existing;
    return ReadWholeFile(path, existing) && existing == text;
}

bool SaveInUserFolder(const std::string& text) {
    const plat::UniqueFd folder = net::OpenUserConfigFolder();
    if (!folder.IsValid()) {
        // Gives the failure a code when opening the folder left none, so that the message can
        // still name one.
        if (plat::GetLastError() == 0) {
            plat::SetLastError(EACCES);
        }
        return false;
    }
    std::string existing;
    // The file is opened relative to the folder's descriptor, as is the write below, so both work
    // in the very folder that was opened.
    if (const plat::UniqueFd file =
            plat::OpenUsersFile(plat::PathInFolder(folder.Get(), net::kServerConfigFileName), true);
        file.IsValid() && plat::ReadWholeFile(file.Get(), existing, kMaxWholeFileSize) && existing == text) {
        return true;
    }
    return plat::WriteFileAtomicallyAt(folder.Get(), net::kServerConfigFileName, text);
}

// The downloaded `candidate` checked and saved; `text` the configuration or the failure.
bool CheckAndSave(CLogger* log, const std::string& address, const std::string& candidate, std::string& text,
                  const ConfigPlaces& places) {
    // Parsing comes first so that a body that is no JSON, such as a login page, is reported by its
    // own first bytes.
    Json::Value value;
    if (!plat::ParseJson(candidate, value)) {
        text = "Failed to acquire valid configuration:\n" + Utf8Prefix(candidate, kShownBodyBytes);
        return false;
    }
    // A temporary CServers reads the candidate, so the check leaves the running program's servers
    // alone.
    if (!CServers(log, candidate).HasLoadServer()) {
        text = "Failed to acquire valid configuration from " + address;
        return false;
    }
    if (SaveConfig(candidate, places)) {
        text = candidate;
        return true;
    }
    text = "Failed to save the configuration";
    // Added only when a code was left; code 13 is shown as 0xD.
    if (const plat::DWORD error = plat::GetLastError(); error != 0) {
        text += fmt::sprintf(", OS error code 0x%X", error);
    }
    return false;
}

}  // namespace

ConfigPlaces DefaultConfigPlaces() {
    return {GetModuleFolder(), IsPortableMode()};
}

bool FetchConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, const std::string& base, std::string& text,
                 const ConfigPlaces& places) {
    if (!IsHttps(base)) {
        Log(log, kLogNotice, L"The server configuration is fetched from %s in the clear, unchecked", Utf8ToWide(base));
    }
    // Any failure of the first file leads to the second, a failed save included. The text is
    // cleared each time so that it tells of the last attempt only.
    for (const char* file : {"win-servers.config", "servers.config"}) {
        text.clear();
        // `settings` is copied, not moved, because the second attempt needs it too.
        if (AcquireConfig(log, settings, base + file, text, places)) {
            return true;
        }
    }
    if (text.empty()) {
        text = kUnknownError;
    }
    return false;
}

bool AcquireConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, const std::string& address, std::string& text,
                   const ConfigPlaces& places) {
    plat::Sleep(kStartPauseMs);
    Log(log, kLogInfo, L"Acquiring the server configuration from %s", Utf8ToWide(address));
    CSyncDataDownloader download(std::move(settings), log, Utf8ToWide(address), {}, kConfigSizeLimit);
    while (!download.IsDone()) {
        plat::Sleep(kStepPauseMs);
        download.Step();
    }
    // A server's error page is no configuration, whatever its body.
    if (const int status = download.GetStatus(); status != 0 && status != 200) {
        text = "Cannot acquire configuration from " + address + fmt::sprintf("\nHTTP status code %d", status);
        return false;
    }
    std::size_t size = 0;
    const SharedBytes bytes = download.GetBuffer(size);
    if (size == 0) {
        text = "Cannot connect to " + address;
        return false;
    }
    // Only the first `size` bytes belong to the body, so the buffer's own length is not used.
    const std::string candidate(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(size));
    return CheckAndSave(log, address, candidate, text, places);
}

bool SaveConfig(const std::string& text, const ConfigPlaces& places) {
    plat::SetLastError(0);
    // With an empty folder the path would be the bare file name, which resolves against the
    // working directory.
    if (places.programFolder.empty()) {
        plat::SetLastError(ENOENT);
        return false;
    }
    const std::wstring path = places.programFolder + Utf8ToWide(net::kServerConfigFileName);
    // Comparing first also lets a user who may read but not write the program folder succeed when
    // the file is already right.
    if (FileHoldsExactly(path, text)) {
        return true;
    }
    if (plat::WriteFileAtomically(foundation::PathFromText(path), text, nullptr, kProgramFolderFileMode)) {
        return true;
    }
    // Portable mode keeps to the program folder, so there a refusal is final and its code stays
    // for the caller.
    if (places.portable || !IsRefusal(plat::GetLastError())) {
        return false;
    }
    // Clears the refusal's code, so that SaveInUserFolder can tell whether its own folder step set
    // one.
    plat::SetLastError(0);
    return SaveInUserFolder(text);
}
