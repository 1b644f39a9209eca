/*
 * Gathers a user name and a password from the start's switches and yields them with the password's
 * hash, or a refusal with its message. Refusals that depend on the switches alone come before
 * standard input or the file is touched, so a wrong combination consumes no input.
 */
#include "app/entry/PasswordSource.h"

#include <algorithm>

#include "app/entry/SwitchList.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Files.h"

namespace {

// Longer than any password: a file beyond it is not a password file.
constexpr std::size_t kPasswordFileLimit = 4096;

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

StartCredentials Refuse(std::string message) {
    StartCredentials credentials;
    credentials.result = StartCredentials::Result::Refused;
    credentials.message = std::move(message);
    return credentials;
}

// On failure `password` is left as it was; an invalid descriptor is never read.
bool ReadPasswordFile(const std::string& path, std::string& password) {
    const plat::UniqueFd file = plat::OpenUsersFile(path, true);
    std::string text;
    if (!file.IsValid() || !plat::ReadWholeFile(file.Get(), text, kPasswordFileLimit)) {
        return false;
    }
    password = FirstLine(text);
    std::fill(text.begin(), text.end(), '\0');
    return true;
}

}  // namespace

StartCredentials ReadStartCredentials(const SwitchList& switches, std::istream& input) {
    std::string userName;
    std::string password;
    std::string passwordFile;
    const bool hasUser = switches.ReadSwitchValue("username", userName);
    const bool hasStdin = switches.ReadSwitchValue("password", password);
    const bool hasFile = switches.ReadSwitchValue("password-file", passwordFile, true);
    // Tested before the user name, so a password written out on the command line is refused even
    // when no sign-in would result.
    if (hasStdin && password != "-") {
        return Refuse(
            "A password is not taken on the command line: use --password=- (standard input) or "
            "--password-file=PATH (a file only you can read)");
    }
    if (!hasUser || (!hasStdin && !hasFile)) {
        return StartCredentials();
    }
    if (hasStdin && hasFile) {
        return Refuse("Give the password by one of --password=- and --password-file=PATH");
    }
    // getline replaces the "-" with the line read. An empty line counts as an empty password,
    // while end of input before any character is refused.
    if (hasStdin && !std::getline(input, password)) {
        return Refuse("No password on standard input");
    }
    if (hasFile && !ReadPasswordFile(passwordFile, password)) {
        std::string message = "The password file ";
        message.append(passwordFile).append(" is not a regular file of yours that only you can read (mode 0600)");
        return Refuse(std::move(message));
    }
    // A line ending in CR LF leaves its CR after getline, which would change the hash.
    if (password.ends_with('\r')) {
        password.pop_back();
    }
    StartCredentials credentials;
    credentials.result = StartCredentials::Result::Read;
    credentials.userName = Utf8ToWide(userName);
    // Has to come before the move below, which takes the password's text away.
    credentials.passwordHash = Utf8ToWide(Md5Hex(password.data(), password.size()));
    credentials.password = std::move(password);
    return credentials;
}
