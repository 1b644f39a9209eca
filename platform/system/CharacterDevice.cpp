/*
 * The node is opened first and its type checked on the descriptor, so the verdict holds for the
 * file returned, whatever the path names by then.
 */
#include "platform/system/CharacterDevice.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace plat {

UniqueFd OpenCharacterDevice(const std::string& path, int flags) {
    if (path.empty() || path.front() != '/') {
        errno = EINVAL;
        return {};
    }
    UniqueFd fd(::open(path.c_str(), flags));
    struct stat status {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &status) != 0) {
        return {};
    }
    if (!S_ISCHR(status.st_mode)) {
        errno = ENODEV;
        return {};
    }
    return fd;
}

}  // namespace plat
