#include "platform/system/DataProtectionKey.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/system/SpecialFolders.h"

namespace plat::detail {
namespace {

constexpr const char* kKeyFileName = "data-protection.key";

enum class KeyFile { Read, Missing, Exposed, Unusable };

KeyFile ReadKeyFile(int folder, DataProtectionKey* key) {
    const UniqueFd file(::openat(folder, kKeyFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.IsValid()) {
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return KeyFile::Unusable;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return KeyFile::Exposed;
    }
    const bool read = info.st_size == static_cast<off_t>(key->size()) &&
                      ::read(file.Get(), key->data(), key->size()) == static_cast<ssize_t>(key->size());
    return read ? KeyFile::Read : KeyFile::Unusable;
}

// A name beside the key file that no other process picks.
bool TemporaryName(std::string* name) {
    unsigned char random[8];
    if (RAND_bytes(random, sizeof random) != 1) {
        return false;
    }
    *name = std::string(kKeyFileName) + "." + foundation::HexEncode(random, sizeof random);
    return true;
}

// Writes a new random key to a new file beside the key file and links it in place, so that a reader never sees a
// half-written key and two processes making one at the same time agree on the one that was linked first. The
// folder is synced too: a key whose name is lost in a crash would leave every value protected under it unreadable.
bool MakeKeyFile(int folder) {
    DataProtectionKey key;
    std::string temporary;
    if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1 || !TemporaryName(&temporary)) {
        return false;
    }
    UniqueFd file(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsValid()) {
        return false;
    }
    const bool written =
        ::write(file.Get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(file.Get()) == 0;
    file.Reset();
    const bool linked =
        written && (::linkat(folder, temporary.c_str(), folder, kKeyFileName, 0) == 0 || errno == EEXIST);
    ::unlinkat(folder, temporary.c_str(), 0);
    return linked && ::fsync(folder) == 0;
}

// Several processes may find the same exposed key: under the folder's lock, only the first removes it, and none
// removes a key that another has made in its place meanwhile (keys are only ever linked in, never renamed over).
bool RemoveExposedKey(int folder) {
    ::flock(folder, LOCK_EX);
    DataProtectionKey ignored;
    const bool removed = ReadKeyFile(folder, &ignored) != KeyFile::Exposed || ::unlinkat(folder, kKeyFileName, 0) == 0;
    ::flock(folder, LOCK_UN);
    return removed;
}

}  // namespace

bool ReadDataProtectionKey(bool create, DataProtectionKey* key) {
    std::filesystem::path path;
    if (!GetSpecialFolderPath(SpecialFolder::PlatformState, &path, create)) {
        SetLastError(create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return false;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    const UniqueFd folder = OpenPrivateFolder(path);
    if (!folder.IsValid()) {
        ReportDiagnostic("Data protection: the folder " + path.string() +
                         " is not this user's alone; its key is not used");
        return false;
    }
    switch (ReadKeyFile(folder.Get(), key)) {
        case KeyFile::Read:
            return true;
        case KeyFile::Missing:
            if (!create) {
                SetLastError(ERROR_FILE_NOT_FOUND);
            }
            break;
        case KeyFile::Exposed:
            ReportDiagnostic("Data protection: the key " + (path / kKeyFileName).string() +
                             " is open to others or not this user's; it is refused" + (create ? " and replaced" : ""));
            if (!create || !RemoveExposedKey(folder.Get())) {
                return false;
            }
            break;
        case KeyFile::Unusable:
            return false;
    }
    return create && MakeKeyFile(folder.Get()) && ReadKeyFile(folder.Get(), key) == KeyFile::Read;
}

}  // namespace plat::detail
