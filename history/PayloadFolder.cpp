/*
 * Opens the payload folder on first need and keeps its descriptor for the life of the object. Open
 * holds the lock and calls OpenLocked only while it has no valid descriptor, so a failure is not
 * remembered and the next call tries again. OpenLocked works relative to the parent's descriptor,
 * so that the check and the opening look in the same parent directory.
 */
#include "history/PayloadFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"
#include "platform/ipc/Paths.h"

namespace {

// A folder named with a trailing separator names the folder itself.
std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path) {
    // The path /a/b/ has an empty filename and the parent /a/b; left as it was, OpenLocked would
    // look for a folder with no name.
    return path.has_filename() ? path : path.parent_path();
}

}  // namespace

PayloadFolder::PayloadFolder(std::filesystem::path path, CLogger* logger)
    : m_path(WithoutTrailingSeparator(std::move(path))), m_logger(logger) {}

int PayloadFolder::Open(bool create) const {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_folder.IsValid()) {
        m_folder.Reset(OpenLocked(create));
    }
    return m_folder.Get();
}

int PayloadFolder::OpenLocked(bool create) const {
    const std::filesystem::path parent = m_path.parent_path();
    if (create && !plat::CreatePrivateFolder(parent)) {
        return -1;
    }
    const plat::UniqueFd parentFolder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFolder.IsValid()) {
        return -1;
    }
    struct stat info {};
    // A missing folder that is not to be made ends here, before it could be logged as refused. A
    // link counts as present, and it and other errors go on to the opening below.
    if (!create && ::fstatat(parentFolder.Get(), m_path.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
        return -1;
    }
    plat::UniqueFd folder = plat::OpenPrivateFolderAt(parentFolder.Get(), m_path.filename().c_str());
    // Logged once per object, since a refused folder is tried again at every call.
    if (!folder.IsValid() && !m_refusalLogged) {
        m_refusalLogged = true;
        LogTag(m_logger, kLogTagHistory, kLogError,
               L"History: the payload folder %s is not this user's alone (mode 0700); its payload files are not used",
               m_path.wstring());
    }
    // Ownership passes to m_folder in Open; without the release the descriptor would be closed on
    // return.
    return folder.Release();
}
